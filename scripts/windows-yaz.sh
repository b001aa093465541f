#!/usr/bin/env bash
# Builds libxml2 and YAZ as static libraries for 64-bit Windows from Debian's
# own source packages, into a cache folder outside the checkout; reused when it
# is already there. Prints the folder they are installed in as its last line.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages libyaz-dev libxml2-dev make pkg-config >&2
YAZ_VERSION="$(dpkg-query -W -f='${Version}' libyaz-dev)"
XML2_VERSION="$(dpkg-query -W -f='${Version}' libxml2-dev)"

HOST=x86_64-w64-mingw32
export CC=$HOST-gcc-posix
XML2_OPTIONS=(--disable-shared --enable-static --without-python --without-iconv --without-icu --without-zlib
              --without-lzma --without-http --without-ftp --without-readline --without-history --without-modules
              --disable-maintainer-mode)
# Without POSIX threads YAZ takes its own Win32 ones instead of both at once.
# Empty YAZ_EXPORT and YAZ_IMPORT: its headers otherwise declare its data as
# imported from a DLL, which no static library provides (users define them too).
YAZ_OPTIONS=(--disable-shared --enable-static --disable-threads --without-xslt --without-exslt --without-icu
             --without-gnutls --without-redis --without-memcached --without-iconv
             CPPFLAGS="-DYAZ_EXPORT= -DYAZ_IMPORT=" LIBS=-lws2_32)
if reuse_cached_build yaz "$YAZ_VERSION" "$XML2_VERSION" "${XML2_OPTIONS[@]}" "${YAZ_OPTIONS[@]}"; then exit 0; fi

echo "== Fetching the sources of YAZ $YAZ_VERSION and libxml2 $XML2_VERSION" >&2
cd "$WORK"
fetch_source yaz "$YAZ_VERSION"
fetch_source libxml2 "$XML2_VERSION"
run unpack-yaz dpkg-source -x yaz_*.dsc yaz
run unpack-libxml2 dpkg-source -x libxml2_*.dsc libxml2

echo "== Building libxml2 for Windows" >&2
cd libxml2
run xml2-configure ./configure --host=$HOST --prefix="$PREFIX" "${XML2_OPTIONS[@]}"
run xml2-build make -j "$JOBS" libxml2.la
run xml2-install make install-libLTLIBRARIES install-binSCRIPTS install-pkgconfigDATA
run xml2-headers make -C include install
cp debian/copyright "$PREFIX/share/licences/libxml2.txt"

# The source tree, not a separate build folder: configure looks for the
# generated sources beside it.
echo "== Building YAZ for Windows" >&2
cd "$WORK/yaz"
run yaz-configure ./configure --host=$HOST --prefix="$PREFIX" --with-xml2="$PREFIX" "${YAZ_OPTIONS[@]}" \
    LDFLAGS="-L$PREFIX/lib"
run yaz-build make -j "$JOBS" -C src libyaz.la
run yaz-headers make -C src install-pkgincludeHEADERS
install -m 644 src/.libs/libyaz.a "$PREFIX/lib/"
cp debian/copyright "$PREFIX/share/licences/YAZ.txt"

finish_cached_build

#!/usr/bin/env bash
# Builds what the catalogue reader needs on 64-bit Windows as static
# libraries: zlib (Debian's own mingw build), minizip, FreeXL and an iconv
# for FreeXL, from Debian's own source packages, into a cache folder outside
# the checkout; reused when it is already there. Prints the folder they are
# installed in as its last line. A program links, in this order:
#   libminizip.a libz.a libfreexl.a libiconv.a
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages libminizip-dev libfreexl-dev libglib2.0-0 libz-mingw-w64-dev make xz-utils >&2
MINIZIP_VERSION="$(dpkg-query -W -f='${Version}' libminizip-dev)"
FREEXL_VERSION="$(dpkg-query -W -f='${Version}' libfreexl-dev)"
GLIB_VERSION="$(dpkg-query -W -f='${Version}' libglib2.0-0)"
ZLIB_VERSION="$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
# mingw has no iconv and Debian no longer packages win-iconv; GLib's Windows
# build carries it as glib/win_iconv.c, taken from the upstream GLib release
# that Linux has.
GLIB_UPSTREAM="${GLIB_VERSION#*:}"
GLIB_UPSTREAM="${GLIB_UPSTREAM%-*}"

HOST=x86_64-w64-mingw32
export CC=$HOST-gcc-posix AR=$HOST-ar
MINGW_SYSROOT=/usr/$HOST
CFLAGS_WIN=(-O2 -g0)
FREEXL_OPTIONS=(--disable-shared --enable-static --disable-maintainer-mode
                # FreeXL never calls locale_charset(), which mingw lacks.
                ac_cv_search_locale_charset="none required")
# win_iconv.c knows Mac Roman (code page 10000) only as "macintosh", and
# FreeXL asks for "MacRoman".
ICONV_ALIAS='{10000, "MacRoman"},'
ICONV_H='/* iconv over the Win32 code page conversions (win_iconv.c, from GLib). */
#ifndef SHELVO_WIN_ICONV_H
#define SHELVO_WIN_ICONV_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void *iconv_t;
/* (iconv_t)-1 with errno EINVAL when a code is not known. */
iconv_t iconv_open(const char *tocode, const char *fromcode);
int iconv_close(iconv_t cd);
/* (size_t)-1 with errno E2BIG, EILSEQ or EINVAL, as POSIX says. */
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft);
#ifdef __cplusplus
}
#endif
#endif'
if reuse_cached_build catalogue-libs "$FREEXL_VERSION" "$MINIZIP_VERSION" "$GLIB_UPSTREAM" "$ZLIB_VERSION" \
    "${CFLAGS_WIN[@]}" "${FREEXL_OPTIONS[@]}" "$ICONV_ALIAS" "$ICONV_H"; then
    exit 0
fi
mkdir -p "$PREFIX/include/minizip" "$PREFIX/lib"

echo "== Fetching the sources of minizip $MINIZIP_VERSION, FreeXL $FREEXL_VERSION and GLib $GLIB_UPSTREAM" >&2
cd "$WORK"
fetch_source minizip "$MINIZIP_VERSION"
fetch_source freexl "$FREEXL_VERSION"
# Only the upstream tarball: Debian's revisions of GLib come and go from the
# archive, its upstream release stays.
apt-get "${APT_OPTS[@]}" source -qq --download-only --tar-only glib2.0 >&2
if [ ! -f "glib2.0_$GLIB_UPSTREAM.orig.tar.xz" ]; then
    echo "Debian's glib2.0 source is no longer GLib $GLIB_UPSTREAM: $(ls glib2.0_*.orig.tar.xz)" >&2
    exit 1
fi
run unpack-minizip dpkg-source -x minizip_*.dsc minizip
run unpack-freexl dpkg-source -x freexl_*.dsc freexl
run unpack-win-iconv tar -xJf "glib2.0_$GLIB_UPSTREAM.orig.tar.xz" --strip-components=2 \
    "glib-$GLIB_UPSTREAM/glib/win_iconv.c"

echo "== zlib $ZLIB_VERSION, Debian's build for Windows" >&2
install -m 644 "$MINGW_SYSROOT/include/zlib.h" "$MINGW_SYSROOT/include/zconf.h" "$PREFIX/include/"
install -m 644 "$MINGW_SYSROOT/lib/libz.a" "$PREFIX/lib/"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$PREFIX/share/licences/zlib.txt"

echo "== Building iconv for Windows" >&2
sed -i "s/^\( *\){10000, \"macintosh\"},/&\n\1$ICONV_ALIAS/" win_iconv.c
grep -qF "$ICONV_ALIAS" win_iconv.c || { echo "win_iconv.c has no Mac Roman alias to add to" >&2; exit 1; }
run iconv-build $CC "${CFLAGS_WIN[@]}" -c win_iconv.c -o win_iconv.o
run iconv-archive $AR rcs "$PREFIX/lib/libiconv.a" win_iconv.o
printf '%s\n' "$ICONV_H" > "$PREFIX/include/iconv.h"
sed -n '1,/\*\//p' win_iconv.c > "$PREFIX/share/licences/win-iconv.txt"

echo "== Building minizip for Windows" >&2
cd "$WORK/minizip"
for src in unzip ioapi iowin32; do
    run "minizip-$src" $CC "${CFLAGS_WIN[@]}" -I"$PREFIX/include" -c $src.c -o $src.o
done
run minizip-archive $AR rcs "$PREFIX/lib/libminizip.a" unzip.o ioapi.o iowin32.o
install -m 644 unzip.h ioapi.h iowin32.h "$PREFIX/include/minizip/"
cp debian/copyright "$PREFIX/share/licences/minizip.txt"

echo "== Building FreeXL for Windows" >&2
# FreeXL includes <localcharset.h> on Windows without using it.
mkdir -p "$WORK/compat"
: > "$WORK/compat/localcharset.h"
cd "$WORK/freexl"
run freexl-configure ./configure --host=$HOST --prefix="$PREFIX" "${FREEXL_OPTIONS[@]}" \
    CFLAGS="${CFLAGS_WIN[*]}" CPPFLAGS="-I$PREFIX/include -I$WORK/compat" LDFLAGS="-L$PREFIX/lib"
run freexl-build make -j "$JOBS" -C src libfreexl.la
install -m 644 src/.libs/libfreexl.a "$PREFIX/lib/"
install -m 644 headers/freexl.h "$PREFIX/include/"
cp debian/copyright "$PREFIX/share/licences/FreeXL.txt"

finish_cached_build

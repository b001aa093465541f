#!/usr/bin/env bash
# Builds libpq, the PostgreSQL client library, for 64-bit Windows as one
# static library with OpenSSL (for TLS), both from Debian's own source
# packages, into a cache folder outside the checkout; reused when it is
# already there. Prints the folder they are installed in as its last line.
# A program links, in this order:
#   libpq.a libssl.a libcrypto.a -lsecur32 -lws2_32 -lshell32 -ladvapi32 -lcrypt32 -luser32
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages libpq-dev libssl-dev make perl bison flex >&2
PG_VERSION="$(dpkg-query -W -f='${Version}' libpq-dev)"
SSL_VERSION="$(dpkg-query -W -f='${Version}' libssl-dev)"

HOST=x86_64-w64-mingw32
export CC=$HOST-gcc-posix AR=$HOST-ar
SSL_OPTIONS=(mingw64 no-shared no-tests no-dso no-engine no-legacy
             --cross-compile-prefix=$HOST- -O2 -g0)
PG_OPTIONS=(--host=$HOST --without-readline --without-icu --with-ssl=openssl --without-gssapi --without-ldap
            --without-zlib)
# libpq's own pthread_* stand-ins (pthread-win32.c) clash with mingw's
# winpthreads in one static program: every one of them is renamed to pq_...
# inside libpq, its callers with it.
RENAMES="every pthread_ function of pthread-win32.o, as pq_pthread_"
if reuse_cached_build libpq "$PG_VERSION" "$SSL_VERSION" "${SSL_OPTIONS[@]}" "${PG_OPTIONS[@]}" "$RENAMES"; then
    exit 0
fi
mkdir -p "$PREFIX/include" "$PREFIX/lib"

PG_SOURCE="postgresql-${PG_VERSION%%.*}"
echo "== Fetching the sources of $PG_SOURCE $PG_VERSION and OpenSSL $SSL_VERSION" >&2
cd "$WORK"
fetch_source "$PG_SOURCE" "$PG_VERSION"
fetch_source openssl "$SSL_VERSION"
run unpack-postgresql dpkg-source -x "$PG_SOURCE"_*.dsc postgresql
run unpack-openssl dpkg-source -x openssl_*.dsc openssl

echo "== Building OpenSSL for Windows" >&2
cd "$WORK/openssl"
run openssl-configure env CC=gcc-posix AR=ar RANLIB=ranlib ./Configure "${SSL_OPTIONS[@]}" --prefix="$PREFIX" --libdir=lib
run openssl-build make -j "$JOBS" build_libs
run openssl-install make install_dev
cp debian/copyright "$PREFIX/share/licences/OpenSSL.txt"

echo "== Building libpq for Windows" >&2
cd "$WORK/postgresql"
run libpq-configure ./configure "${PG_OPTIONS[@]}" CFLAGS="-O2 -g0" CPPFLAGS="-I$PREFIX/include" \
    LDFLAGS="-L$PREFIX/lib" LIBS="-lws2_32 -lcrypt32 -luser32 -ladvapi32"
run libpq-build make -j "$JOBS" -C src/interfaces/libpq
# Upstream makes only the DLL: libpq's objects and the port and common
# libraries it needs, in one static library.
{
    echo "CREATE $WORK/libpq-static.a"
    for o in src/interfaces/libpq/*.o; do echo "ADDMOD $o"; done
    echo "ADDLIB src/common/libpgcommon_shlib.a"
    echo "ADDLIB src/port/libpgport_shlib.a"
    echo "SAVE"
    echo "END"
} > "$WORK/libpq.mri"
run libpq-archive $AR -M < "$WORK/libpq.mri"
$HOST-nm --defined-only src/interfaces/libpq/pthread-win32.o |
    awk '$2 == "T" && $3 ~ /^pthread_/ { print $3, "pq_" $3 }' > "$WORK/renames.txt"
[ -s "$WORK/renames.txt" ] || { echo "libpq's pthread-win32.o defines no pthread_ function to rename" >&2; exit 1; }
run libpq-renames $HOST-objcopy --redefine-syms="$WORK/renames.txt" "$WORK/libpq-static.a" "$PREFIX/lib/libpq.a"
install -m 644 src/interfaces/libpq/libpq-fe.h src/include/postgres_ext.h src/include/pg_config_ext.h \
    "$PREFIX/include/"
cp debian/copyright "$PREFIX/share/licences/PostgreSQL.txt"

finish_cached_build

# Shared by the set-up, run and test scripts: install what is missing, build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# Packages the build and the tests need, from Debian.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev qt6-base-dev qt6-translations-l10n
                libgl-dev fonts-arphic-uming libyaz-dev libminizip-dev libfreexl-dev libpq-dev)

# What the MARC tests read and check with: real MARC files and Perl's MARC
# modules from Debian, yaz-marcdump, xmllint.
MARC_TEST_PACKAGES=(yaz idzebra-2.0-examples libmarc-perl libmarc-record-perl libmarc-lint-perl libmarc-xml-perl
                    libxml2-utils python3-openpyxl python3-xlwt python3-xlrd python3-olefile)

# The team tests start their own PostgreSQL server (and make its certificate
# with openssl).
TEAM_TEST_PACKAGES=(postgresql postgresql-client openssl)

# Installs the packages of the arguments that are not installed yet.
ensure_packages() {
    local missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]: configures (once) and builds everything into DIR.
build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

# build_program DIR [cmake options...]: configures (once) and builds the
# window program alone into DIR, as DIR/app/Shelvo.
build_program() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS" --target Shelvo
}

# Where built tools for other systems are kept between runs, outside the checkout.
CACHE_DIR="${SHELVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/shelvo}"

# private_apt_sources FOLDER: an apt set-up in FOLDER/apt whose source list is
# the system's own as deb-src lines, so that Debian's source packages are
# fetched without touching the system's apt set-up; its options are left in
# APT_OPTS, and its lists are brought up to date.
private_apt_sources() {
    local apt="$1/apt" f
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
    for f in /etc/apt/sources.list.d/*.sources; do
        if [ -f "$f" ]; then sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"; fi
    done
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list 2>/dev/null > "$apt/sources.list" || true
    APT_OPTS=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
    apt-get "${APT_OPTS[@]}" update -qq >&2
}

# reuse_cached_build NAME VERSION KEY-TEXT...: where a library built for
# Windows from Debian's sources is kept: PREFIX under the cache, named by NAME,
# VERSION and a digest of the key texts and of mingw's compilers. When a
# complete build is there, prints PREFIX and returns 0: the caller is done.
# Otherwise leaves PREFIX empty and WORK, a fresh folder to build in, with
# Debian's source lists set up (APT_OPTS), and returns 1; the caller builds,
# installs into PREFIX and calls finish_cached_build.
reuse_cached_build() {
    local name="$1" version="$2" key
    shift 2
    ensure_packages dpkg-dev gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix >&2
    key="$(printf '%s\n' "$version" "$@" "$(x86_64-w64-mingw32-gcc-posix --version)" \
        "$(dpkg-query -W -f='${Version}\n' gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
            mingw-w64-x86-64-dev binutils-mingw-w64-x86-64)" | sha256sum | cut -c1-12)"
    PREFIX="$CACHE_DIR/$name-${version//[^A-Za-z0-9.]/_}-win64-$key"
    if [ -f "$PREFIX/.complete" ]; then
        echo "$PREFIX"
        return 0
    fi
    WORK="$CACHE_DIR/$name-build-$key"
    rm -rf "$WORK" "$PREFIX"
    mkdir -p "$WORK" "$PREFIX/share/licences"
    private_apt_sources "$WORK"
    return 1
}

# finish_cached_build: marks PREFIX complete, removes WORK and prints PREFIX.
finish_cached_build() {
    cd /
    touch "$PREFIX/.complete"
    rm -rf "$WORK"
    echo "$PREFIX"
}

# fetch_source PACKAGE VERSION: Debian's source package of that version into
# the current folder, with the lists of private_apt_sources. A security
# update's source can be gone from the archive while its binaries are
# installed: then the newest source of the same package the archive still
# serves is taken.
fetch_source() {
    local v
    apt-get "${APT_OPTS[@]}" source -qq --download-only "$1=$2" >&2 2>/dev/null && return 0
    for v in $(apt-cache "${APT_OPTS[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
        rm -f "$1"_*
        apt-get "${APT_OPTS[@]}" source -qq --download-only "$1=$v" >&2 2>/dev/null && return 0
    done
    echo "No source of $1 could be fetched" >&2
    return 1
}

# run LOG COMMAND...: runs COMMAND in the current folder with its output into
# $WORK/LOG.log, whose end is shown when it fails.
run() {
    local log="$WORK/$1.log"
    shift
    "$@" >"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }
}

# Wine set up as a Chinese Windows (ANSI code page 936), in the Wine folder
# named by the argument (default "wine") under the cache. Wine takes its code
# page from the Linux locale, which must be compiled, or every file name
# outside ASCII fails.
setup_chinese_wine() {
    ensure_packages wine wine64 locales >&2
    if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
        localedef -i zh_CN -f UTF-8 zh_CN.UTF-8 >&2
    fi
    export WINEPREFIX="$CACHE_DIR/${1:-wine}" LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$CACHE_DIR"
        wineboot --init >/dev/null 2>&1
        wineserver --wait
    fi
}

# Starts Wine's services on no output and keeps them, with the Wine server,
# until the calling script ends. A Wine server left running in this Wine
# folder is ended first.
start_wine_services() {
    wineserver -k 2>/dev/null || true
    wineserver --wait 2>/dev/null || true
    wineserver -p >/dev/null 2>&1 </dev/null
    wine cmd /c exit >/dev/null 2>&1 </dev/null
    trap 'wineserver -k 2>/dev/null || true' EXIT
}

# The mingw-w64 cross build for 64-bit Windows (POSIX threads).
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest qt6-translations-l10n unzip xvfb xauth
                  fonts-arphic-uming)

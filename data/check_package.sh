#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it against an installation of the
# same build: the same files, the libraries and fonts the programs need among its Depends,
# and a command line that runs from the unpacked package.
#   check_package.sh BUILD_DIR SCRATCH_DIR VERSION CMAKE CPACK
# Everything it writes stays in SCRATCH_DIR, which it removes when it passes.
set -euo pipefail
build=$1 scratch=$2 version=$3 cmake=$4 cpack=$5

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb="$scratch/out/koruvan_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$scratch/out" | tr '\n' ' ')"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = koruvan ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"

# The same files, links and folders as an installation of the same build under /usr.
DESTDIR="$scratch/installed" "$cmake" --install "$build" --prefix /usr >/dev/null ||
    fail "cmake --install failed"
(cd "$scratch/installed" && find . -mindepth 1 \( -type d -printf '%p/\n' \) -o -printf '%p\n') |
    sort >"$scratch/installed.list"
dpkg-deb -c "$deb" >"$scratch/contents"
awk '{print $6}' "$scratch/contents" | grep -v '^\./$' | sort >"$scratch/package.list"
grep -q '^\./usr/bin/koruvan-cli$' "$scratch/installed.list" || fail "the installation has no koruvan-cli"
diff -u "$scratch/installed.list" "$scratch/package.list" >&2 ||
    fail "the package's files differ from the installation's (- installed, + package)"
# Owned by root, and the programs executable by everyone.
awk '$2 != "root/root" {print}' "$scratch/contents" | grep . >&2 && fail "files not owned by root"
awk '$6 ~ /^\.\/usr\/bin\/./ && $1 != "-rwxr-xr-x" {print}' "$scratch/contents" | grep . >&2 &&
    fail "programs without mode 755"

# Depends: what dpkg-shlibdeps found in the programs, with versions, and what they read at
# run time without linking it.
depends=$(field Depends)
names=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for versioned in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 \
    libqt6serialport6 libqt6svg6 libgif7; do
    echo "$depends" | grep -Eq "(^|, )${versioned//+/\\+}(t64)? \(>= [0-9]" ||
        fail "Depends has no versioned $versioned: $depends"
done
for plain in fonts-noto-cjk fonts-noto-cjk-extra fonts-ipamj-mincho fonts-oradano-mincho-gsrr \
    fonts-klee fonts-kouzan-mouhitsu qt6-translations-l10n; do
    echo "$names" | grep -qx -- "$plain" || fail "Depends has no $plain: $depends"
done
# Tools that only the tests use are no part of it.
for unwanted in chromium chromium-driver python3-selenium libgtest-dev libbenchmark1debian; do
    if echo "$names" | grep -qx -- "$unwanted"; then fail "Depends names $unwanted"; fi
done
# Each name once.
[ -z "$(echo "$names" | sort | uniq -d)" ] || fail "Depends names a package twice: $depends"

# The unpacked command line runs on the system's Qt, from anywhere.
dpkg-deb -x "$deb" "$scratch/root"
diff -r --no-dereference "$scratch/installed" "$scratch/root" >&2 ||
    fail "the unpacked package's files differ in content from the installation's"
out=$(cd "$scratch" && env -u LD_LIBRARY_PATH "$scratch/root/usr/bin/koruvan-cli" --version) ||
    fail "koruvan-cli --version from the package failed"
[ "$out" = "koruvan-cli $version" ] || fail "koruvan-cli --version printed '$out'"

rm -rf "$scratch"
echo "koruvan_${version}_${arch}.deb: files, Depends and koruvan-cli --version as expected"

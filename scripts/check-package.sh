#!/usr/bin/env bash
# Builds the Debian package from a fresh tree and proves it: lintian finds no
# error or warning, it holds just its files and the dependencies its link
# needs, a second build elsewhere and later gives the same bytes, and
# installed with apt-get it renders examples/first to the expected digest,
# man finds its page, and purged it leaves none of its files.
#   check-package.sh BUILDDIR   the package is built in BUILDDIR/package
# Installs the package on this machine, so it must run as root.
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 BUILDDIR" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "error: the package check installs the package on this machine; run it as root" >&2
    exit 1
fi
cd "$(dirname "$0")/.."
b="$(mkdir -p "$1" && cd "$1" && pwd)"

# package DIR LOG: configures a fresh tree in DIR with the package preset,
# warnings failing it as in every build here, builds it and makes the package.
package() {
    rm -rf "$1"
    { cmake --preset package -B "$1" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON && cmake --build "$1" &&
        (cd "$1" && cpack -G DEB); } >"$2" 2>&1 || {
        cat "$2"
        echo "error: building the package in $1 failed" >&2
        exit 1
    }
}

package "$b/package" "$b/package.log"
version="$(sed -n 's/^project(raytrace VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
deb="$b/package/raytrace_${version}_$(dpkg --print-architecture).deb"
built="$(ls "$b"/package/*.deb)"
if [ "$built" != "$deb" ]; then
    echo "error: expected the package $deb, found: $built" >&2
    exit 1
fi
dpkg-deb -I "$deb"

# Informational tags are shown; an error or a warning fails.
lint=0
lintian --display-info --fail-on error,warning "$deb" >"$b/lintian.log" 2>&1 || lint=$?
grep -v '^running with root privileges' "$b/lintian.log" || true
if [ "$lint" -ne 0 ]; then
    echo "error: lintian finds errors or warnings in $deb (status $lint)" >&2
    exit 1
fi
echo "lintian: no error or warning"

# Exactly these files; a static program depends on no shared library, a
# dynamic one must say which, and only the static one carries the lintian
# override that says why it is static.
static=yes
if readelf -l "$b/package/raytrace" | grep -q INTERP; then
    static=no
fi
files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
expected="$(
    printf '%s\n' ./usr/bin/raytrace ./usr/share/man/man1/raytrace.1.gz \
        ./usr/share/doc/raytrace/{README.md,changelog.gz,copyright,examples/first/scene.txt,examples/showcase/scene.txt}
    [ "$static" = no ] || echo ./usr/share/lintian/overrides/raytrace
)"
expected="$(sort <<<"$expected")"
if [ "$files" != "$expected" ]; then
    echo "error: the package holds other files than expected:" >&2
    diff <(echo "$expected") <(echo "$files") >&2 || true
    exit 1
fi
# The installed README links to nothing the package leaves out: no picture,
# no note of docs/.
links="$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/raytrace/README.md |
    grep -o '](\([^)]*\))' | grep -v '](https\?:' || true)"
if [ -n "$links" ]; then
    echo "error: the installed README links to files the package does not hold: $links" >&2
    exit 1
fi
depends="$(dpkg-deb -f "$deb" Depends)"
if [ "$static" = no ]; then
    [ -n "$depends" ] || { echo "error: a dynamic program, but the package declares no dependencies" >&2; exit 1; }
else
    [ -z "$depends" ] || { echo "error: a static program, but the package depends on: $depends" >&2; exit 1; }
fi

# The same package bytes from another directory at another time: nothing in
# it may carry the build's path or clock.
again="$(mktemp -d)"
sleep 1
package "$again/elsewhere" "$b/package-again.log"
if ! cmp "$deb" "$again/elsewhere/$(basename "$deb")"; then
    mkdir "$again/first" "$again/second"
    dpkg-deb -R "$deb" "$again/first"
    dpkg-deb -R "$again/elsewhere/$(basename "$deb")" "$again/second"
    diff -r "$again/first" "$again/second" >&2 || true
    dpkg-deb -c "$deb" >"$again/first.list"
    dpkg-deb -c "$again/elsewhere/$(basename "$deb")" >"$again/second.list"
    diff "$again/first.list" "$again/second.list" >&2 || true
    echo "error: two builds of the package differ" >&2
    exit 1
fi
rm -rf "$again"
echo "a second build in another directory gives the same package bytes"

# A package an earlier run left behind goes first, in whatever state.
if dpkg-query -W raytrace >/dev/null 2>&1; then
    dpkg --purge raytrace >/dev/null
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$b/package-install.log" 2>&1 || {
    cat "$b/package-install.log"
    exit 1
}

# The installed examples are copied somewhere writable first, as the README
# says.
scratch="$(mktemp -d)"
cp /usr/share/doc/raytrace/examples/first/scene.txt "$scratch/"
cmp "$scratch/scene.txt" examples/first/scene.txt
(cd "$scratch" && /usr/bin/raytrace)
want="$(awk '$2 == "first" { print $1 }' tests/data/examples/SHA256SUMS)"
got="$(sha256sum "$scratch/test.tga" | cut -c1-64)"
rm -rf "$scratch"
if [ -z "$want" ] || [ "$got" != "$want" ]; then
    echo "error: the installed raytrace renders examples/first as $got, expected $want" >&2
    exit 1
fi
page="$(man -w raytrace)"
if [ "$page" != /usr/share/man/man1/raytrace.1.gz ]; then
    echo "error: man -w raytrace finds \"$page\"" >&2
    exit 1
fi
man raytrace >"$b/package-man.txt" 2>&1
grep -q '^EXIT STATUS' "$b/package-man.txt"

# Purged, nothing of it stays but directories other packages own.
mapfile -t listed < <(dpkg -L raytrace)
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y raytrace >>"$b/package-install.log" 2>&1 || {
    cat "$b/package-install.log"
    exit 1
}
left=()
for path in "${listed[@]}"; do
    if [ "$path" = /. ] || { [ ! -e "$path" ] && [ ! -L "$path" ]; }; then
        continue
    fi
    if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then
        continue
    fi
    left+=("$path")
done
if [ ${#left[@]} -gt 0 ] || dpkg -s raytrace >/dev/null 2>&1; then
    echo "error: after the purge these remain: ${left[*]:-the package itself}" >&2
    exit 1
fi
echo "$(basename "$deb"): lintian clean, the same bytes from two builds, installed," \
    "rendered examples/first as expected, man page found, purged clean"

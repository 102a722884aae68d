#!/usr/bin/env bash
# Builds the Debian package of each kind, the program linked as the toolchain
# allows (preset package) and linked dynamically (preset package-dynamic),
# each from a fresh tree, and proves it: lintian prints no tag but those the
# package overrides, it holds just its files and the dependencies its link
# needs, every link of its documents resolves to a file it holds, a second
# build elsewhere and later gives the same bytes, and installed with apt-get
# it renders examples/first to the expected digest, man finds its page, and
# purged it leaves none of its files.
#   check-package.sh BUILDDIR   the packages are built in BUILDDIR/package and
#                               BUILDDIR/package-dynamic
# Installs each package on this machine in turn, so it must run as root.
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

# package PRESET DIR LOG: configures a fresh tree in DIR with PRESET,
# warnings failing it as in every build here, builds it and makes the package.
package() {
    rm -rf "$2"
    { cmake --preset "$1" -B "$2" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON && cmake --build "$2" &&
        (cd "$2" && cpack -G DEB); } >"$3" 2>&1 || {
        cat "$3"
        echo "error: building the package in $2 failed" >&2
        exit 1
    }
}

version="$(sed -n 's/^project(raytrace VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
want="$(awk '$2 == "first" { print $1 }' tests/data/examples/SHA256SUMS)"

# check PRESET: builds and proves the package of one kind.
check() {
    local preset="$1" deb built lint static files expected unpacked depends again scratch got page listed left path
    echo
    echo "=== $preset"
    package "$preset" "$b/$preset" "$b/$preset.log"
    deb="$b/$preset/raytrace_${version}_$(dpkg --print-architecture).deb"
    built="$(ls "$b/$preset"/*.deb)"
    if [ "$built" != "$deb" ]; then
        echo "error: expected the package $deb, found: $built" >&2
        exit 1
    fi
    dpkg-deb -I "$deb"

    # Every tag fails, informational and pedantic ones too, but those the package
    # overrides. They are shown with the reasons the override file gives, in a
    # run of their own: lintian fails on every tag it shows.
    lint=0
    lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$deb" \
        >"$b/$preset-lintian.log" 2>&1 || lint=$?
    lintian --display-info --pedantic --show-overrides "$deb" 2>&1 |
        grep -v '^running with root privileges' || true
    if [ "$lint" -ne 0 ]; then
        echo "error: lintian finds tags in $deb that it does not override (status $lint)" >&2
        exit 1
    fi
    echo "lintian: no tag but those overridden"

    # Exactly these files; a static program depends on no shared library, a
    # dynamic one must say which, and only the static one carries the lintian
    # override that says why it is static. The dynamic preset must give a
    # dynamic program.
    static=yes
    if readelf -l "$b/$preset/raytrace" | grep -q INTERP; then
        static=no
    fi
    if [ "$preset" = package-dynamic ] && [ "$static" = yes ]; then
        echo "error: the preset $preset built a static program" >&2
        exit 1
    fi
    files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
    expected="$(
        printf '%s\n' ./usr/bin/raytrace ./usr/share/man/man1/raytrace.1.gz \
            ./usr/share/doc/raytrace/{README.md,changelog.gz,copyright,examples/first/scene.txt,examples/showcase/scene.txt} \
            ./usr/share/doc/raytrace/docs/{design.md,bounds.md,benchmark.md,development.md,showcase.png,bench-crowd.png}
        [ "$static" = no ] || echo ./usr/share/lintian/overrides/raytrace
    )"
    expected="$(sort <<<"$expected")"
    if [ "$files" != "$expected" ]; then
        echo "error: the package holds other files than expected:" >&2
        diff <(echo "$expected") <(echo "$files") >&2 || true
        exit 1
    fi
    # The installed documents link to nothing the package leaves out.
    unpacked="$(mktemp -d)"
    dpkg-deb -x "$deb" "$unpacked"
    cmake -DROOT="$unpacked/usr/share/doc/raytrace" -P tests/docs/doc_links.cmake 2>&1 || {
        echo "error: the documents in $deb link to files it does not hold" >&2
        exit 1
    }
    rm -rf "$unpacked"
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
    package "$preset" "$again/elsewhere" "$b/$preset-again.log"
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
    DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$b/$preset-install.log" 2>&1 || {
        cat "$b/$preset-install.log"
        exit 1
    }

    # The installed examples are copied somewhere writable first, as the README
    # says.
    scratch="$(mktemp -d)"
    cp /usr/share/doc/raytrace/examples/first/scene.txt "$scratch/"
    cmp "$scratch/scene.txt" examples/first/scene.txt
    (cd "$scratch" && /usr/bin/raytrace)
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
    man raytrace >"$b/$preset-man.txt" 2>&1
    grep -q '^EXIT STATUS' "$b/$preset-man.txt"

    # Purged, nothing of it stays but directories other packages own.
    mapfile -t listed < <(dpkg -L raytrace)
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y raytrace >>"$b/$preset-install.log" 2>&1 || {
        cat "$b/$preset-install.log"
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
    local kind=dynamic
    [ "$static" = no ] || kind=static
    echo "$preset: $(basename "$deb"), $kind, is lintian clean, its links resolve, the same bytes from" \
        "two builds, installed, rendered examples/first as expected, man page found, purged clean"
    kinds+=("$kind")
}

kinds=()
check package
check package-dynamic
echo "the ${kinds[0]} and the ${kinds[1]} package of raytrace ${version}: lintian clean, links resolved," \
    "the same bytes from two builds, installed, rendered examples/first as expected, man page found, purged clean"

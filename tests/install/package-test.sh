#!/usr/bin/env bash
# The Debian package made from the build: lintian finds no error in it and it has no
# maintainer scripts (no ldconfig for the private libraries), it holds exactly what
# the install rules install, and (as root, on a machine that may be changed) it installs with
# dpkg -i, its leafsaver runs once on a private Xvfb, and dpkg -r then dpkg -P leave nothing.
# Usage: package-test.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/testlib.sh" leafpackage

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/leafsaver_*.deb)
[ -f "$deb" ] || fail "no package was made"
report=$(lintian --fail-on error "$deb") || fail "lintian found errors: $report"
echo "lintian: no errors"
# The private libraries below /usr/lib/leafsaver need no ldconfig: no maintainer scripts.
! grep -q maintscript-calls-ldconfig <<<"$report" || fail "lintian: maintscript-calls-ldconfig"
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qE '(postinst|postrm)$' && fail "the package has maintainer scripts"
echo "no maintainer scripts"

# The package's files against what the install rules put into a DESTDIR.
DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/root" && find . -type f | sed 's|^\.||' | sort) > "$work/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\.||' | sort > "$work/packaged"
diff -u "$work/installed" "$work/packaged" || fail "the package and the install rules differ"
echo "the package holds what the install rules install"

if [ "$(id -u)" != 0 ] || [ -z "${CI:-}${LEAF_PACKAGE_INSTALL_TEST:-}" ]; then
    echo "SKIP: installing the package needs root on a throwaway machine (CI=true or LEAF_PACKAGE_INSTALL_TEST=1)"
    exit 0
fi
dpkg-query -W leafsaver >/dev/null 2>&1 && fail "a leafsaver package is installed already; not touching it"
dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
trap 'dpkg -P leafsaver >/dev/null 2>&1 || true; cleanup' EXIT
[ "$(leafsaver --version)" = "leafsaver $(dpkg-deb -f "$deb" Version)" ] || fail "the installed leafsaver is not on the path"

start_xvfb
export LEAFSAVER_WINDIR=$work/windows
/usr/bin/leafsaver /s &
saver=$!
wait_for xdotool search --onlyvisible --name '^Tarnwick Autumn$' || fail "the packaged leafsaver showed no scene"
wait_for sh -c "xdotool key space; ! kill -0 $saver" || fail "a key did not end the packaged leafsaver"
wait "$saver" || fail "the packaged leafsaver ended with $?"
echo "installed with dpkg -i and ran"

files=$(dpkg-query -L leafsaver | while read -r f; do [ -f "$f" ] && echo "$f"; done)
dpkg -r leafsaver >/dev/null || fail "dpkg -r failed"
left=$(for f in $files; do [ -e "$f" ] && echo "$f"; done || true)
# Configuration files stay after a removal until the package is purged, as Debian wants.
[ "$left" = "$(printf '/etc/pam.d/leafsaver\n/etc/xdg/autostart/saverstarter.desktop')" ] \
    || fail "dpkg -r left other files than the configuration files: $left"
dpkg -P leafsaver >/dev/null || fail "dpkg -P failed"
left=$(for f in $files; do [ -e "$f" ] && echo "$f"; done || true)
[ -z "$left" ] || fail "dpkg -P left files behind: $left"
echo "dpkg -r kept only the configuration files, dpkg -P removed everything"

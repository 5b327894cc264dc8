#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and runs the installed programs from there on a
# private Xvfb: the screensaver covers the screen and ends on a key; with the password on, the
# installed provider module and PAM service check it; the installed starter loads the installed
# CornerHook and records the installed leafsaver on its first start. Nothing installed names
# the build tree, and both manual pages render without warnings.
# Usage: install-test.sh BUILD_DIR PAM_MATRIX_MODULE PRELOAD
set -euo pipefail
build=$1 matrix=$2 preload=$3
. "$(dirname "$0")/testlib.sh" leafinstall
dest=$work/root

DESTDIR=$dest cmake --install "$build" --prefix /usr --strip >/dev/null
for f in usr/bin/leafsaver usr/bin/saverstarter usr/lib/leafsaver/libCornerHook.so \
    usr/lib/leafsaver/PASSWORD.CPL usr/lib/leafsaver/MPR.DLL etc/pam.d/leafsaver \
    etc/xdg/autostart/saverstarter.desktop usr/share/applications/saverstarter.desktop \
    usr/share/man/man1/leafsaver.1.gz usr/share/man/man1/saverstarter.1.gz \
    usr/share/icons/hicolor/32x32/apps/saverstarter.png usr/share/icons/hicolor/256x256/apps/saverstarter.png \
    usr/share/xscreensaver/config/leafsaver.xml; do
    [ -e "$dest/$f" ] || fail "not installed: $f"
done
echo "installed files present"

found=$(grep -rl --binary-files=text -F -e "$build" "$dest" || true)
[ -z "$found" ] || fail "installed files name the build tree: $found"
echo "no installed file names the build tree"

for page in leafsaver saverstarter; do
    warnings=$(zcat "$dest/usr/share/man/man1/$page.1.gz" | groff -ww -z -man 2>&1 || true)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
done
echo "manual pages render without warnings"

# The desktop entries: valid; the autostart entry is skipped once the program has gone
# (TryExec), the menu entry opens the settings of the running starter.
desktop-file-validate "$dest/etc/xdg/autostart/saverstarter.desktop" "$dest/usr/share/applications/saverstarter.desktop" \
    || fail "a desktop entry is not valid"
grep -qx 'TryExec=saverstarter' "$dest/etc/xdg/autostart/saverstarter.desktop" || fail "the autostart entry has no TryExec"
grep -qx 'Exec=saverstarter --settings' "$dest/usr/share/applications/saverstarter.desktop" \
    || fail "the menu entry does not open the settings"
echo "desktop entries valid, with TryExec and --settings"

"$dest/usr/bin/leafsaver" --version | grep -qx 'leafsaver [0-9.]*' || fail "leafsaver --version"
"$dest/usr/bin/saverstarter" --version | grep -qx 'saverstarter [0-9.]*' || fail "saverstarter --version"

start_xvfb
export LEAFSAVER_WINDIR=$work/windows
unset LEAFSAVER_SYSDIR
mkdir -p "$LEAFSAVER_WINDIR"

scene_shown() { xdotool search --onlyvisible --name '^Tarnwick Autumn$'; }

# The screensaver without a password: covers the screen, a key ends it with 0.
"$dest/usr/bin/leafsaver" /s &
saver=$!
wait_for scene_shown || fail "the installed leafsaver showed no scene"
wait_for sh -c "xdotool key space; ! kill -0 $saver" || fail "a key did not end the installed leafsaver"
wait "$saver" || fail "leafsaver /s ended with $?"
echo "leafsaver /s covered the screen and ended on a key"

# The password is turned on as a user would, with the installed program.
[ "$(env -u DISPLAY "$dest/usr/bin/leafsaver" --password on)" = on ] || fail "leafsaver --password on"
[ "$(env -u DISPLAY "$dest/usr/bin/leafsaver" --password status)" = on ] || fail "leafsaver --password status"
grep -qx '"ScreenSaveUsePassword"=dword:00000001' "$LEAFSAVER_WINDIR/registry.reg" || fail "the flag is not in registry.reg"

# With the password on: the installed module and the installed PAM service. pam_wrapper does
# not follow @include, so each included stack of the installed service is put in its place,
# as pam_matrix with a password file of the test's own; a service without its three includes
# would let nobody in.
echo "$(id -un):autumn:leafsaver" > "$work/passdb"
mkdir -p "$work/pam.d"
sed -E "s#^@include common-(auth|account|password)\$#\\1 required $matrix passdb=$work/passdb#" \
    "$dest/etc/pam.d/leafsaver" > "$work/pam.d/leafsaver"
[ "$(grep -c "pam_matrix.so passdb=" "$work/pam.d/leafsaver")" = 3 ] || fail "the installed service has not its three stacks"
env LD_PRELOAD="$preload" PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR="$work/pam.d" \
    "$dest/usr/bin/leafsaver" /s &
saver=$!
wait_for scene_shown || fail "no scene with the password on"
uses_installed_module() { xdotool key Shift_L; grep -q "$dest/usr/lib/leafsaver/PASSWORD.CPL" "/proc/$saver/maps"; }
wait_for uses_installed_module || fail "the installed PASSWORD.CPL was not loaded"
sleep 1
kill -0 "$saver" || fail "the screensaver ended without the password"
xdotool type --delay 20 autumn
xdotool key Return
wait_for sh -c "! kill -0 $saver" || fail "the right password did not end the screensaver"
wait "$saver" || fail "leafsaver /s with the password ended with $?"
echo "the installed module and PAM service checked the password"

# The starter: loads the installed CornerHook, records the installed leafsaver.
"$dest/usr/bin/saverstarter" &
starter=$!
pids+=($starter)
wait_for grep -q "$dest/usr/lib/leafsaver/libCornerHook.so" "/proc/$starter/maps" \
    || fail "the installed starter did not load the installed CornerHook"
wait_for grep -qx "SCRNSAVE.EXE=$dest/usr/bin/leafsaver" "$LEAFSAVER_WINDIR/system.ini" \
    || fail "the first start did not record the installed leafsaver"
echo "the installed starter loaded the installed CornerHook and recorded the installed leafsaver"

#!/bin/sh
# Checks an installed copy of the program laid out under ROOT (ROOT/usr/bin/nolt
# and so on, as `cmake --install --prefix ROOT/usr` or `dpkg-deb -x` leave it):
# its files are where the desktop and udev look, its desktop entry and
# metainfo validate, nolt-cli finds the simulated devices and the settings
# schema, and nolt starts on the offscreen platform, reading and writing its
# cache and preferences in the XDG folders.
# Usage: check_installed.sh ROOT SCENARIO_DIR
set -eu
root=$(cd "$1" && pwd)
scenarios=$(cd "$2" && pwd)
usr=$root/usr
app_id=com.example.lumo_keys.Nolt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Loads keep a configuration history in the data folder: this run's own, never the user's.
export XDG_DATA_HOME="$work/data"

fail() { echo "check_installed: $*" >&2; exit 1; }

for f in bin/nolt bin/nolt-cli \
         share/nolt/resources/base/lumo.png share/nolt/resources/base/ostra_nolt_keyboard.json \
         share/nolt/resources/base/qmk_settings.json \
         share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
         share/icons/hicolor/scalable/apps/nolt.svg share/icons/hicolor/256x256/apps/nolt.png \
         share/man/man1/nolt.1.gz share/man/man1/nolt-cli.1.gz lib/udev/rules.d/50-nolt.rules; do
    [ -f "$usr/$f" ] || fail "missing $f"
done

desktop-file-validate "$usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.txt" ||
    { cat "$work/appstream.txt"; fail "metainfo does not validate"; }

# nolt-cli: the devices of a scenario, and a keyboard's settings, which it can
# only read with the schema found in the installed data folder.
NOLT_SIMULATOR=$scenarios/keyboard_and_bootloader.json "$usr/bin/nolt-cli" list >"$work/list.json"
grep -q '"title": "Lumo Demo 40"' "$work/list.json" || fail "nolt-cli list lacks the keyboard"
grep -q '"type": "bootloader"' "$work/list.json" || fail "nolt-cli list lacks the bootloader"
NOLT_SIMULATOR=$scenarios/lighting.json "$usr/bin/nolt-cli" dump --device 1 >"$work/dump.json"
tr -d ' \n' <"$work/dump.json" | grep -q '"settings":{[^}]*"6":5000' ||
    fail "nolt-cli dump read no settings: the settings schema was not found"
"$usr/bin/nolt-cli" udev-rule 3434:01a0 | grep -q 'ATTRS{idProduct}=="01a0", TAG+="uaccess"' ||
    fail "nolt-cli udev-rule printed no rule"

# nolt: starts with its window up and closes it, from a folder other than its
# own. A start-up failure would wait in its message box: the time-out ends it. A broken cached stack in XDG_CACHE_HOME is reported and set aside, and
# the window's geometry lands in XDG_CONFIG_HOME.
mkdir -p "$work/cache/Nolt/Nolt" "$work/config" "$work/cwd"
echo '{ not json' >"$work/cache/Nolt/Nolt/via_keyboards.json"
status=0
(cd "$work/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen NOLT_CLOSE_WHEN_SHOWN=1 \
    NOLT_SIMULATOR="$scenarios/keyboard_and_bootloader.json" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" \
    timeout 120 "$usr/bin/nolt") 2>"$work/nolt.err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/nolt.err" >&2; fail "nolt exited with $status"; }
grep -q "Failed to parse stored via_keyboards.json" "$work/nolt.err" ||
    { cat "$work/nolt.err" >&2; fail "nolt did not read the cache in XDG_CACHE_HOME"; }
[ -f "$work/cache/Nolt/Nolt/via_keyboards.json.bad" ] || fail "the broken cache was not set aside"
grep -q '^size=' "$work/config/Nolt/Nolt.conf" 2>/dev/null || fail "no preferences in XDG_CONFIG_HOME/Nolt/Nolt.conf"
# The language is Chinese by default: Qt's own dialogs need Qt's translations.
if grep -q "Qt's own translations were not found" "$work/nolt.err"; then
    fail "the installed copy did not find Qt's translations"
fi
if grep -v "Failed to parse stored via_keyboards.json" "$work/nolt.err" | grep -i -E "start-up failed|resource|cannot read|missing"; then
    fail "nolt reported a problem at start"
fi
echo "check_installed: $root passed"

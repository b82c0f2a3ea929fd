#!/bin/sh
# Checks the Debian package without installing it: unpacked into a temporary
# folder, the program runs from there (check_installed.sh), and lintian
# reports no error.
# Usage: check_package.sh PACKAGE.deb SCENARIO_DIR
set -eu
deb=$1
scenarios=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

dpkg-deb -x "$deb" "$root"
dpkg-deb -f "$deb" Depends | grep -q 'fonts-noto-cjk' || { echo "check_package: Depends lacks fonts-noto-cjk" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q 'qttranslations5-l10n' || { echo "check_package: Depends lacks Qt's translations" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q 'libqt5widgets5' || { echo "check_package: Depends lacks the Qt libraries" >&2; exit 1; }
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -q '^\./postinst$' || { echo "check_package: no postinst" >&2; exit 1; }
sh "$here/check_installed.sh" "$root" "$scenarios"

# Errors fail the check; warnings are shown.
lintian --tag-display-limit 0 "$deb" | tee "$root/lintian.txt"
if grep -q '^E:' "$root/lintian.txt"; then
    echo "check_package: lintian reports errors" >&2
    exit 1
fi
echo "check_package: $deb passed"

#!/usr/bin/env bash
# installed_program_starts.sh BUILD_DIR STAGING_DIR
set -euo pipefail
build=$1
staging=$2
rm -rf "$staging"
cmake --install "$build" --prefix "$staging" >/dev/null

id=app.zorvane.Zorvane
for file in bin/zorvane \
            share/applications/$id.desktop \
            share/icons/hicolor/scalable/apps/$id.svg \
            share/metainfo/$id.metainfo.xml \
            share/licenses/zorvane/fonts/vazirmatn/OFL.txt; do
    [ -e "$staging/$file" ] || { echo "not installed: $file"; exit 1; }
done
desktop-file-validate "$staging/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$staging/share/metainfo/$id.metainfo.xml"

# The installed program must find everything it needs without the build tree: run it from
# elsewhere, with nothing of the build on its paths, until its window has drawn once.
cd "$staging"
output=$(ZORVANE_QUIT_AFTER_FIRST_FRAME=1 timeout 60 "$staging/bin/zorvane" 2>&1) || {
    echo "the installed program failed: $output"; exit 1; }
grep -qx "first-frame" <<<"$output" || { echo "no first frame: $output"; exit 1; }
echo "installed program drew its first frame"

#!/usr/bin/env bash
# stillwave-render as a user runs it: --version and --help, the exit codes, several files into a
# folder with one of them broken, and a picture drawn with no display.
#   check-render-command.sh RENDERER DEMO-MAKER VERSION
set -euo pipefail

render=$1 demo=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
    echo "FAIL: $*" >&2
    for f in stdout stderr; do [ -f "$f" ] && sed "s/^/  $f: /" "$f" >&2; done
    exit 1
}

# Runs the renderer, keeping its output, and checks its exit code.
expect_exit() {
    local expected=$1
    shift
    local code=0
    "$render" "$@" > stdout 2> stderr || code=$?
    [ "$code" = "$expected" ] || fail "stillwave-render $* exited with $code, not $expected"
}

expect_exit 0 --version
grep -Eqx "stillwave-render $version \(libsndfile-[0-9.]+\)" stdout || fail "--version printed: $(cat stdout)"

expect_exit 0 --help
for option in --threshold --off --block --format --out-dir --plot; do
    grep -q -- "$option" stdout || fail "--help does not mention $option"
done

expect_exit 2 only-an-input.wav
grep -q "usage:" stderr || fail "a bad command line does not show the usage"

# Inputs in three formats, made from the demonstration clip, and a file that only looks like one.
"$demo" make clip.wav
expect_exit 0 clip.wav clip.flac --off
expect_exit 0 clip.wav clip.ogg --off
printf 'RIFF, and nothing after it' > broken.wav

expect_exit 1 clip.wav broken.wav clip.flac clip.ogg --out-dir out
for name in clip.wav clip.flac clip.ogg; do
    [ -s "out/$name" ] || fail "out/$name was not written"
done
[ ! -e out/broken.wav ] || fail "the broken input left an output"
grep -q "broken.wav" stderr || fail "the failure does not name its file"
grep -q "1 of 4 files failed" stderr || fail "no summary of the failure"
[ "$(grep -c -- ' -> ' stdout)" = 3 ] || fail "not one line for each file rendered"
[ "$(ls out | wc -l)" = 3 ] || fail "out holds more than the three renders: $(ls out)"

cp clip.flac again.flac
expect_exit 0 clip.flac again.flac --out-dir "out with spaces" --format aiff --threshold 0.7
[ -s "out with spaces/clip.aiff" ] && [ -s "out with spaces/again.aiff" ] || fail "--format did not name the outputs"

# A command that would destroy a file the user keeps is refused whole, with exit code 2, and
# leaves every file as it was: links to an input, a linked output folder, the picture naming the
# output, a folder or a read-only file where the output would go.
mkdir keep empty
cp clip.wav keep/take.wav
cp clip.wav keep/second.wav
ln -s take.wav keep/symlink.wav
ln keep/take.wav keep/hardlink.wav
ln -s keep linked
cp clip.flac kept.flac && chmod 444 kept.flac
sha256sum keep/take.wav keep/second.wav kept.flac > sums
state() { ls -A; ls -l --time-style=full-iso keep empty kept.flac linked; }
before=$(state)

refuse() {
    local expected=$1
    shift
    expect_exit 2 "$@"
    grep -q -- "$expected" stderr || fail "stillwave-render $* does not say \"$expected\""
    sha256sum -c --quiet sums > /dev/null || fail "stillwave-render $* changed a file"
    [ "$(state)" = "$before" ] || fail "stillwave-render $* left the folders changed"
}

refuse "would replace its own input" keep/symlink.wav keep/take.wav
refuse "would replace its own input" keep/hardlink.wav keep/take.wav
refuse "would replace its own input" keep/take.wav keep/second.wav --out-dir linked
refuse "would replace the output" clip.wav picture.png --format wav --plot picture.png
refuse "is a folder" clip.wav empty
refuse "read-only" clip.wav kept.flac

# Names that are not what they should be are told as such.
expect_exit 1 keep out.wav
grep -q "is a folder, not a sound file" stderr || fail "a folder as input: $(cat stderr)"
expect_exit 2 clip.wav "$(printf 'caf\xe9.wav')"
grep -q 'caf\\xe9.wav.*not UTF-8' stderr || fail "a name that is not UTF-8: $(cat stderr)"

# The picture needs no display.
env -u DISPLAY -u WAYLAND_DISPLAY "$render" clip.wav plotted.wav --plot plot.png > stdout 2> stderr || fail "--plot without a display"
file plot.png | grep -q "PNG image data, 1200 x 640" || fail "the picture is not a 1200 x 640 PNG: $(file plot.png)"

echo "stillwave-render: version, help, exit codes, a folder of renders with one failure, refusals that leave every file alone, and a picture without a display"

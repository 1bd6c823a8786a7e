#!/usr/bin/env bash
# Times a recording to MP4 and prints its goals with PASS or FAIL, in one run:
#   - a 60-second headless run of the sample issue (the intro, then an article scrolled down and
#     up at full speed) recorded to MP4 at 720x400, against real time (goal: >= 20x);
#   - the same recording against Debian's ffmpeg command encoding the same frames from raw
#     video (the run's frames taken losslessly, then written out as raw 0RGB32 frames, every
#     frame at 70.0866 a second) with the same codec settings (goal: emag <= 1.3x ffmpeg).
# Each is run three times, in turn, and the best time counts.
# The raw video is about 5 GB; it is made in a scratch folder (under TMPDIR) and removed.
# Usage: bench/record_mp4.sh [BUILD_DIR]   (default: build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}

source bench/common.sh
release_build "$build_dir" -- emag sample_issue

emag=$build_dir/src/app/emag
data_dir=$build_dir/sample
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 4205 frames: 60.0 seconds at 283220/4041 frames a second. The sample's articles are short,
# so the article is scrolled down and up again, 45 frames each way, for the rest of the run.
script="wait:1300 space wait:100 enter wait:10"
for _ in $(seq 31); do
  script+=" down down down down down down down down wait:45 up up up up up up up up wait:45"
done
script+=" wait:5"
frames=4205
rate=283220/4041

# The codec settings of the recorder's MP4 (src/host/common/recording/video_file.cpp).
x264=(-c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p -sws_flags neighbor)

seconds() { python3 -c "import time; print(time.monotonic())"; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }


run() {  # run FILE: the headless run recorded to FILE
  "$emag" --headless --no-final-screen --aspect off --data-dir "$data_dir" --record "$1" \
    --keys "$script" || [ $? -eq 3 ]  # 3: the script ran out, as it is meant to
}

# The raw video, made once: the run's frames taken losslessly, every frame at the exact rate.
run "$work/run.mkv"
ffmpeg -v error -i "$work/run.mkv" -fps_mode cfr -r "$rate" -f rawvideo -pix_fmt bgr0 \
  "$work/raw.bgr0"

# Three rounds of both, in turn, so that the load of a shared machine falls on both alike; the
# best time of each counts.
emag_s=""
ffmpeg_s=""
for round in 1 2 3; do
  start=$(seconds)
  run "$work/run.mp4"
  end=$(seconds)
  t=$(elapsed "$start" "$end")
  emag_s=$(python3 -c "print(min([$t] + [${emag_s:-$t}]))")
  start=$(seconds)
  ffmpeg -v error -y -f rawvideo -pix_fmt bgr0 -s 720x400 -framerate "$rate" \
    -i "$work/raw.bgr0" "${x264[@]}" "$work/ffmpeg.mp4"
  end=$(seconds)
  f=$(elapsed "$start" "$end")
  ffmpeg_s=$(python3 -c "print(min([$f] + [${ffmpeg_s:-$f}]))")
  echo "round $round: emag ${t} s, ffmpeg ${f} s"
done
rm -f "$work/raw.bgr0"

count() { ffprobe -v error -select_streams v -show_entries stream=nb_frames -of csv=p=0 "$1"; }
echo "== emag --headless --record run.mp4 (720x400, $frames frames, 60.0 s) =="
speed=$(python3 -c "print(f'{($frames * 4041 / 283220) / $emag_s:.1f}')")
echo "best wall time: ${emag_s} s, ${speed}x real time (goal: >= 20x)"
verdict "$speed >= 20"
echo "== against ffmpeg -f rawvideo ... (the same frames, the same codec settings) =="
echo "ffmpeg: ${ffmpeg_s} s for $(count "$work/ffmpeg.mp4") frames ($(stat -c %s "$work/ffmpeg.mp4") bytes)"
echo "emag:   ${emag_s} s for $(count "$work/run.mp4") frames ($(stat -c %s "$work/run.mp4") bytes)"
ratio=$(python3 -c "print(f'{$emag_s / $ffmpeg_s:.2f}')")
echo "emag / ffmpeg: ${ratio}x (goal: <= 1.3x)"
verdict "$ratio <= 1.3"

exit $status

#!/usr/bin/env bash
# Builds the programs and shows their main job on the bundled sample data,
# in a temporary copy so the sample stays as it is.
#   upresume on the sample node: a finished upload, a broken one whose size
#   matches its log entry, and a broken one whose size does not.
#   linedrop on a sample file list.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --demo
build="$root/build-demo"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/sample/." "$work/"
node="$work/node"
mkdir -p "$node/RESUME"

echo "== The sample node, drive C: =="
(cd "$node" && find . -type f | sort | sed 's|^\./|C:\\|; s|/|\\|g')
echo "== Its transfer log, C:\\PCB\\DSZLOG.1 =="
tr -d '\r' < "$node/PCB/DSZLOG.1"
echo "== What upresume will make of each entry =="
# A broken transfer (status E or L) is rescued when its partial file holds
# exactly the byte count that DSZ logged.
tr -d '\r' < "$node/PCB/DSZLOG.1" | while read -r status count _ _ _ _ _ _ _ _ path _; do
  file="$node/$(echo "${path#C:\\}" | tr '\\' /)"
  size=$(stat -c %s "$file")
  case "$status" in
    E|L) if [ "$size" = "$count" ]; then verdict="broken, and it holds the $count bytes logged: rescued"
         else verdict="broken, logged $count bytes but holds $size: left alone"; fi ;;
    *) verdict="status $status, a finished transfer: left alone" ;;
  esac
  echo "$path: $verdict"
done

echo "== upresume NODE1.CFG, on an 80x25 screen of its own =="
# The program writes straight to the screen, so it runs in a tmux pane that
# is read back afterwards; its standard output goes to a file.
socket="$work/tmux.sock"
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$node' && DOSDRIVE_C='$node' PCBDRIVE=C: PCBDIR='\\PCB' DSZLOG=DSZLOG.1 PCBNODE=1 \
   '$build/upresume' NODE1.CFG > '$work/stdout.txt'; echo \$? > '$work/rc.txt'; sleep 30"
for _ in $(seq 100); do [ -f "$work/rc.txt" ] && break; sleep 0.05; done
sleep 0.1
# The screen's lines down to where the program left the cursor, framed.
rows=$(tmux -S "$socket" display -p '#{cursor_y}')
tmux -S "$socket" capture-pane -p | head -n "$rows" | sed 's/^/| /'
tmux -S "$socket" kill-server
echo "(the screen is cleared, then the banner; each empty line under it stands for one rescued upload)"
echo "== exit code $(cat "$work/rc.txt"); standard output: $(wc -c < "$work/stdout.txt") bytes =="
echo "== The resume directory, C:\\RESUME =="
ls -l "$node/RESUME" | tail -n +2
cmp "$node/RESUME/GAME.ZIP" "$node/UP/GAME.ZIP" && echo "GAME.ZIP is a byte-for-byte copy of C:\\UP\\GAME.ZIP"
echo "== The rescue record, C:\\PCB\\RESCUE.LOG =="
tr -d '\r' < "$node/PCB/RESCUE.LOG"
echo "== The hand-off file C:\\PCB\\CONFKRV.1 is consumed: $([ -e "$node/PCB/CONFKRV.1" ] && echo still there || echo gone) =="

echo
echo "== The same with the release's UPRESUME.COM (the 8086 image) inside DOSBox, on a fresh copy of the node =="
dosnode="$work/dosnode"
cp -r "$root/sample/node/." "$dosnode/"
mkdir -p "$dosnode/RESUME" "$work/dosbox"
# The batch keeps the exit code in RC.TXT (IF ERRORLEVEL n holds for n and
# above), then SCREEN.COM saves the text screen.
{
  printf '%s\r\n' '@echo off' 'set PCBDRIVE=C:' 'set PCBDIR=\PCB' 'set DSZLOG=DSZLOG.1' 'set PCBNODE=1' \
    'D:\UPRESUME.COM NODE1.CFG' 'set RC=0'
  for n in $(seq 1 255); do printf 'if errorlevel %d set RC=%d\r\n' "$n" "$n"; done
  printf '%s\r\n' 'echo %RC%> RC.TXT' 'D:\SCREEN.COM'
} > "$dosnode/RUN.BAT"
printf '%s\n' '[sdl]' 'output=surface' '[cpu]' 'cputype=386' 'cycles=fixed 100000' '[dos]' 'keyboardlayout=none' \
  '[midi]' 'mpu401=none' 'mididevice=none' '[sblaster]' 'sbtype=none' '[speaker]' 'pcspeaker=false' 'tandy=off' \
  '[autoexec]' "mount c \"$dosnode\"" "mount d \"$build/dos8086\"" 'c:' 'call RUN.BAT' 'exit' > "$work/dosbox/dosbox.conf"
(cd "$work/dosbox" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work/dosbox" \
  timeout -k 5 60 dosbox -conf dosbox.conf > log.txt 2>&1) || true
# SCREEN.COM left the 80x25 cells and the cursor in SCREEN.BIN.
python3 - "$dosnode/SCREEN.BIN" <<'PY'
import sys
cells = open(sys.argv[1], "rb").read()
row = cells[4001]
for r in range(row):
    print("| " + bytes(cells[(r * 80 + c) * 2] for c in range(80)).decode("cp437").rstrip())
PY
echo "== exit code $(tr -d '\r' < "$dosnode/RC.TXT"); C:\\RESUME: $(ls "$dosnode/RESUME"); C:\\PCB\\RESCUE.LOG: =="
tr -d '\r' < "$dosnode/PCB/RESCUE.LOG"

echo
echo "== linedrop FILES.BBS NUKED: a file list before =="
tr -d '\r' < "$work/FILES.BBS"
status=0
(cd "$work" && "$build/linedrop" FILES.BBS NUKED) || status=$?
echo "== after (exit code $status): every line holding NUKED is gone, the others are as they were =="
tr -d '\r' < "$work/FILES.BBS"

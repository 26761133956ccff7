#!/usr/bin/env bash
# Builds the programs and shows their main job on the bundled sample data,
# in a temporary copy so the sample stays as it is.
#   upresume on the sample node: a finished upload, a broken one whose size
#   matches its log entry, and a broken one whose size does not.
#   linedrop on a sample file list.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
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
echo "== exit code $(cat "$work/rc.txt"); standard output: $(wc -c < "$work/stdout.txt") bytes =="
echo "== The resume directory, C:\\RESUME =="
ls -l "$node/RESUME" | tail -n +2
cmp "$node/RESUME/GAME.ZIP" "$node/UP/GAME.ZIP" && echo "GAME.ZIP is a byte-for-byte copy of C:\\UP\\GAME.ZIP"
echo "== The rescue record, C:\\PCB\\RESCUE.LOG =="
tr -d '\r' < "$node/PCB/RESCUE.LOG"
echo "== The hand-off file C:\\PCB\\CONFKRV.1 is consumed: $([ -e "$node/PCB/CONFKRV.1" ] && echo still there || echo gone) =="

echo
echo "== The same with UPRESUME.COM inside DOSBox, on a fresh copy of the node =="
dosnode="$work/dosnode"
cp -r "$root/sample/node/." "$dosnode/"
mkdir -p "$dosnode/RESUME" "$work/dosbox"
printf '%s\r\n' '@echo off' 'set PCBDRIVE=C:' 'set PCBDIR=\PCB' 'set DSZLOG=DSZLOG.1' 'set PCBNODE=1' \
  'D:\UPRESUME.COM NODE1.CFG' 'D:\SCREEN.COM' > "$dosnode/RUN.BAT"
printf '%s\n' '[sdl]' 'output=surface' '[cpu]' 'cputype=386' 'cycles=fixed 100000' '[dos]' 'keyboardlayout=none' \
  '[midi]' 'mpu401=none' 'mididevice=none' '[sblaster]' 'sbtype=none' '[speaker]' 'pcspeaker=false' 'tandy=off' \
  '[autoexec]' "mount c \"$dosnode\"" "mount d \"$build/dos\"" 'c:' 'call RUN.BAT' 'exit' > "$work/dosbox/dosbox.conf"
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
echo "== C:\\RESUME: $(ls "$dosnode/RESUME"); C:\\PCB\\RESCUE.LOG: =="
tr -d '\r' < "$dosnode/PCB/RESCUE.LOG"

echo
echo "== linedrop FILES.BBS NUKED: a file list before =="
tr -d '\r' < "$work/FILES.BBS"
status=0
(cd "$work" && "$build/linedrop" FILES.BBS NUKED) || status=$?
echo "== after (exit code $status) =="
tr -d '\r' < "$work/FILES.BBS"

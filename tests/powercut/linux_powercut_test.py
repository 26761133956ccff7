"""Power cuts beneath a Linux host's page cache (guest.py): the programs
on ext4 and xfs with their defaults (but for two settings, below and in
guest.py) in a guest under QEMU, the power cut at a chosen moment (after a run that ended with 0, or
with the run held at a step by the fault seam), a boot (the journal
replays), the next nightly run, and then every kept line and every rescue
checked on the image.

Each row runs twice: with the programs' commits, where nothing may be lost,
and with a build that leaves them out (the control), where the same cut
must lose what the commit keeps: a row that cannot fail shows nothing.

    linux_powercut_test.py BUILD_DIR          the rows
    KRVUP_POWERCUT_SWEEP=1 ...                every row at cuts 6, 15, 25 and
                                              35 s after its moment, a hold at
                                              the commits of linedrop's target,
                                              and cuts at random moments from
                                              the start (as built only)

Each row runs on ext4, and upresume's also on xfs (mkfs.xfs and xfs_repair
from xfsprogs; a file system whose tools are missing is skipped, saying
so). Exit 77 (skipped) where the guest cannot run: no QEMU, no kernel
package, or programs that are not static (the sanitizer build)."""
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guest  # noqa: E402


def file_list(size):
    lines, i = [], 0
    while sum(map(len, lines)) < size:
        lines.append("FILE%d.ZIP  %s%s\r\n" % (i, "d" * (i % 40), "  NUKED: by the sysop" if i % 9 == 0 else ""))
        i += 1
    return "".join(lines).encode()


def kept_lines(listing):
    return b"".join(line for line in listing.splitlines(keepends=True) if b"NUKED" not in line)


def partial_bytes(size):
    return bytes((i * 7 + (i >> 8)) & 0xFF for i in range(size))


def dsz_entry(size, path):
    return "E %6d %5d bps %4d cps %3d errors %5d %4d %s %d" % (size, 38400, 3324, 3, 6, 1024, path, 1177)


LIST = file_list(4 << 20)
UPLOAD = 3 << 20
RECORD = "JOHN DOE                  A.ZIP %d C:\\UP\\A.ZIP HANDOFF 1\r\n" % UPLOAD
NODE_ENVIRONMENT = "DOSDRIVE_C=/mnt PCBDRIVE=C: PCBDIR='\\PCB' DSZLOG=DSZLOG.1 PCBNODE=1"


def lay_out(directory, program):
    os.makedirs(os.path.join(directory, "PCB"))
    if program == "linedrop":
        with open(os.path.join(directory, "PCB/FILES.BBS"), "wb") as f:
            f.write(LIST)
        return
    for folder in ("UP", "RESUME"):
        os.makedirs(os.path.join(directory, folder))
    files = {
        "NODE1.CFG": "\r\n" * 4 + "C:\\RESUME\\\r\nC:\\PCB\\RESCUE.LOG\r\nC:\\PCB\\\r\n",
        "PCB/PCBOARD.SYS": "p" * 84 + "JOHN DOE".ljust(25) + "p" * 20,  # the caller's name at 84
        "PCB/DSZLOG.1": dsz_entry(UPLOAD, "C:\\UP\\A.ZIP") + "\r\n",
        "PCB/CONFKRV.1": "HANDOFF 1\r\n",
        "PCB/RESCUE.LOG": "EARLIER\r\n",
    }
    for name, text in files.items():
        with open(os.path.join(directory, name), "w", newline="") as f:
            f.write(text)
    with open(os.path.join(directory, "UP/A.ZIP"), "wb") as f:
        f.write(partial_bytes(UPLOAD))


# The file systems' defaults but one: ext4 and xfs both write out on their
# own a file emptied and written again, a guess that the programs must not
# lean on. ext4's can be turned off (auto_da_alloc=0; busybox's mount takes
# "noauto_da_alloc" for its own "noauto"), xfs's not: there the control of
# linedrop's rows keeps every line by that guess, so they run on ext4
# alone, and upresume's rows on both.
MOUNT_OPTIONS = {"ext4": "auto_da_alloc=0", "xfs": "", "ext2": ""}

# The script the guest runs: the run, held or ended; then the next night's
# run, and the files it names copied out, raw, onto the results disk.
ROW_SCRIPT = """case $1 in
run)
    cd /mnt/PCB
    echo KRV-START
    {run}
    echo "KRV-EXIT $?"
    sleep 100000 ;;
check)
    cd /mnt/PCB
    {rerun}
    echo "KRV-RERUN $?"
    cd /mnt
    sector=0
    for name in {files}; do
        if [ -f $name ]; then
            size=$(wc -c < $name)
            dd if=$name of=/dev/vdb bs=512 seek=$sector 2> /dev/null
            echo "KRV-FILE $name $size $sector"
            sector=$((sector + (size + 511) / 512))
        else
            echo "KRV-NOFILE $name"
        fi
    done
    sync ;;
esac
"""
FILES = {"linedrop": "PCB/FILES.BBS PCB/KRV_COOL.TMP", "upresume": "RESUME/A.ZIP PCB/RESCUE.LOG"}


def commands(program, build, fault):
    seam = "DOSFAULT=%s " % fault if fault else ""
    if program == "linedrop":
        return seam + "/bin/linedrop_%s FILES.BBS NUKED" % build, "/bin/linedrop FILES.BBS NUKED"
    # What upresume leaves is checked as the cut left it: no rerun.
    return "cd /mnt && %s %s/bin/upresume_%s NODE1.CFG" % (NODE_ENVIRONMENT, seam, build), ":"


def check_image(row, disk, file_system, files):
    """What the disk holds after the rerun (files: as copied out); a list
    of what is wrong."""
    wrong = []
    clean, report = guest.check_clean(disk, file_system)
    if not clean:
        wrong.append("the file system check: " + report)
    if row["program"] == "linedrop":
        target = files.get("PCB/FILES.BBS") or b""
        if target != kept_lines(LIST):
            kept = set(kept_lines(LIST).splitlines())
            lost = len(kept - set(target.splitlines()))
            wrong.append("FILES.BBS: %d bytes, %d of %d kept lines lost" % (len(target), lost, len(kept)))
        if files.get("PCB/KRV_COOL.TMP") is not None:
            wrong.append("KRV_COOL.TMP left")
    else:
        copy = files.get("RESUME/A.ZIP")
        records = (files.get("PCB/RESCUE.LOG") or b"").decode("latin-1")
        if copy != partial_bytes(UPLOAD):
            wrong.append("the copy: %s" % ("missing" if copy is None else "%d bytes" % len(copy)))
        if records != "EARLIER\r\n" + RECORD:
            wrong.append("RESCUE.LOG: %r" % records[:200])
    return wrong


def run_row(row, build, programs, cut_after, file_system):
    """The row once: what stopped the row itself (None when it ran), and what
    is wrong after the cut and the rerun."""
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR", "/tmp")) as work:
        contents = os.path.join(work, "files")
        lay_out(contents, row["program"])
        run, rerun = commands(row["program"], build, row.get("fault"))
        script = ROW_SCRIPT.format(run=run, rerun=rerun, files=FILES[row["program"]])
        initramfs = guest.make_initramfs(work, programs, script, contents, file_system)
        disk, results = os.path.join(work, "disk.img"), os.path.join(work, "results.img")
        guest.make_disk(disk, file_system)
        with open(results, "wb") as f:
            f.truncate(32 << 20)
        options = MOUNT_OPTIONS[file_system]
        boot = guest.Boot(initramfs, disk, "run", file_system, options)
        # A random cut comes at a moment of its own after the start, also
        # after the end; the others cut_after seconds after theirs.
        moment = boot.wait_for(r"^KRV-START" if row.get("random_cut") else r"^KRV-EXIT|^dosfault: ", 300)
        if moment is None:
            boot.cut_power()
            return "the run never came to its moment:\n" + boot.console[-2000:], []
        if row.get("fault") is None and moment.startswith("KRV-EXIT") and moment != "KRV-EXIT 0":
            boot.cut_power()
            return "the run ended with %s:\n%s" % (moment, boot.console[-2000:]), []
        boot.wait_for(r"^never$", cut_after)  # the machine goes on for cut_after seconds
        boot.cut_power()
        again = guest.Boot(initramfs, disk, "check", file_system, options, results)
        rerun_line = again.wait_for(r"^KRV-RERUN", 300)
        if not again.wait_end(120) or rerun_line is None:
            again.cut_power()
            return "the second boot stood still:\n" + again.console[-2000:], []
        wrong = check_image(row, disk, file_system, guest.copied_out(again.console, results))
        if rerun_line != "KRV-RERUN 0":
            wrong.append("the rerun: " + rerun_line)
        return None, wrong


ROWS = [
    {"name": "linedrop: after a run that ended with 0", "program": "linedrop", "file_systems": ["ext4"]},
    # The target emptied and written again, in the cache only: KRV_COOL.TMP
    # must be whole on the disk for the rerun to finish the copy back.
    {"name": "linedrop: held before the rewritten target goes to the disk", "program": "linedrop",
     "fault": "commit:3:hold", "file_systems": ["ext4"]},
    {"name": "upresume: after a run that rescued one upload", "program": "upresume"},
]


def main():
    build = sys.argv[1]
    why = guest.missing()
    names = ["linedrop", "upresume"]
    binaries = {}
    for name in names:
        binaries[name] = os.path.join(build, name)
        binaries[name + "_commits"] = os.path.join(build, name + "_faults")
        binaries[name + "_control"] = os.path.join(build, "tests", name + "_nocommit")
    for path in binaries.values():
        with open(path, "rb") as program:
            if why is None and b"ld-linux" in program.read(4096):  # its interpreter, named near the start
                why = "the programs are not static (a sanitizer build): the guest has no C library"
    if why is not None:
        print("Skipped: " + why)
        return 77
    sweep = os.environ.get("KRVUP_POWERCUT_SWEEP") == "1"
    rows = ROWS
    cuts = [6, 15, 25, 35] if sweep else [10]
    if sweep:
        rows = rows + [{"name": "linedrop: held at commit %d" % n, "program": "linedrop", "fault": "commit:%d:hold" % n,
                        "file_systems": ["ext4"]} for n in (2, 3)]
        rows = rows + [{"name": "%s: at a random moment" % program, "program": program, "random_cut": 12}
                       for program in ("linedrop", "upresume") for _ in range(4)]
    failures = 0
    file_systems = []
    for file_system in ("ext4", "xfs", "ext2"):
        missing = guest.file_system_tools_missing(file_system)
        if missing:
            print("%s: skipped, %s" % (file_system, missing))
        else:
            file_systems.append(file_system)
    for row in rows:
        for file_system in [fs for fs in file_systems if fs in row.get("file_systems", file_systems)]:
            for cut_after in ([0] if row.get("random_cut") else cuts):
                # A random cut may come before anything changed: no control.
                builds = (("commits", True),) if row.get("random_cut") else (("commits", True), ("control", False))
                for build, must_keep in builds:
                    cut = random.uniform(0, row["random_cut"]) if row.get("random_cut") else cut_after
                    problem, wrong = run_row(row, build, binaries, cut, file_system)
                    verdict = "ok" if problem is None and bool(wrong) != must_keep else "FAILED"
                    print("%s: %s, on %s, cut %.1f s later, %s: %s" % (verdict, row["name"], file_system, cut,
                                                                      build, problem or "; ".join(wrong) or
                                                                      "nothing lost"))
                    sys.stdout.flush()
                    if verdict != "ok":
                        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

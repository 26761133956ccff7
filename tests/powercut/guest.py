"""A Linux machine under QEMU whose power can be cut: Debian's own kernel
and busybox (scripts/install-deps.sh unpacks their packages into
KRVUP_GUEST, /opt/krvup-guest by default), an initramfs made here with
the test's programs, and one virtio disk with a file system on it.

The guest mounts the disk at /mnt and runs the row's /ROW.SH with the
phase named on the kernel's command line: "run" first copies the row's
files (/input) onto the disk and syncs them; "check" copies the files it
names out, raw, onto a second disk for the host to read, whatever the file
system. Killing QEMU is the power cut: what the guest's page cache held is
lost, and the disk image keeps what the guest had written to it. Under TCG
a boot takes seconds; where /dev/kvm works it is used."""
import os
import re
import select
import shutil
import signal
import subprocess
import time

GUEST = os.environ.get("KRVUP_GUEST", "/opt/krvup-guest")
FILE_SYSTEM_MODULES = {"ext4": "ext4", "xfs": "xfs", "ext2": "ext4"}  # ext4's driver mounts ext2

INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
while read module; do insmod /lib/krv/$module.ko; done < /lib/krv/order
for i in 1 2 3 4 5 6 7 8 9 10; do [ -b /dev/vda ] && break; sleep 1; done
# Dirty data waits ten minutes to be written back, not 30 s, and up to
# 96 MB of it, as a host with gigabytes of memory holds a few MiB: a run
# slowed by a loaded host's emulation, or a small guest's early writeback,
# must not write out before the cut what the control would then keep by
# luck.
echo 60000 > /proc/sys/vm/dirty_expire_centisecs
echo 100663296 > /proc/sys/vm/dirty_bytes
echo 50331648 > /proc/sys/vm/dirty_background_bytes
phase=$(sed -n 's/.*krv.phase=\\([a-z]*\\).*/\\1/p' /proc/cmdline)
fs=$(sed -n 's/.*krv.fs=\\([a-z0-9]*\\).*/\\1/p' /proc/cmdline)
options=$(sed -n 's/.*krv.options=\\([a-z_,=0-9]*\\).*/\\1/p' /proc/cmdline)
if mount -t $fs ${options:+-o $options} /dev/vda /mnt; then
    echo KRV-MOUNTED
    if [ "$phase" = run ]; then cp -a /input/. /mnt/ && sync; fi
    (cd /mnt && sh /ROW.SH $phase)
    umount /mnt || echo KRV-UMOUNT-FAILED
fi
echo KRV-END
reboot -f
"""


def missing():
    """Why the guest cannot run here, or None."""
    if shutil.which("qemu-system-x86_64") is None:
        return "no qemu-system-x86_64"
    if shutil.which("cpio") is None:
        return "no cpio"
    if not kernel():
        return "no Debian kernel package unpacked in " + GUEST + " (scripts/install-deps.sh)"
    if not os.path.exists(os.path.join(GUEST, "bin/busybox")):
        return "no busybox-static unpacked in " + GUEST
    return None


def kernel():
    boot = os.path.join(GUEST, "boot")
    names = sorted(n for n in os.listdir(boot) if n.startswith("vmlinuz-")) if os.path.isdir(boot) else []
    return os.path.join(boot, names[-1]) if names else None


def modules_in_order(file_system):
    """The modules a virtio disk and the file system need, each after those
    it depends on (from each module's own "depends=" entry: the package has
    no modules.dep)."""
    release = os.path.basename(kernel())[len("vmlinuz-"):]
    tree = os.path.join(GUEST, "lib/modules", release, "kernel")
    paths = {}
    for directory, _, names in os.walk(tree):
        for name in names:
            if name.endswith(".ko"):
                paths[name[:-3].replace("-", "_")] = os.path.join(directory, name)
    order = []

    def visit(name):
        if name in order:
            return
        with open(paths[name], "rb") as module:
            found = re.search(rb"depends=([^\0]*)\0", module.read())
        for needed in (found.group(1).decode().split(",") if found else []):
            if needed:
                visit(needed.replace("-", "_"))
        order.append(name)

    # crc32c is what ext4 asks for by name when it mounts, beside its "depends=".
    for name in ("virtio_pci", "virtio_blk", "crc32c_generic", FILE_SYSTEM_MODULES[file_system]):
        visit(name)
    return [(name, paths[name]) for name in order]


def make_initramfs(work, programs, row_script, files, file_system="ext4"):
    """An initramfs with busybox, the init above, the modules, the programs
    (name: host path, each a static binary) in /bin, the row's script and
    its files (a directory, copied to /input)."""
    root = os.path.join(work, "initramfs")
    for directory in ("bin", "dev", "proc", "sys", "mnt", "lib/krv"):
        os.makedirs(os.path.join(root, directory), exist_ok=True)
    shutil.copytree(files, os.path.join(root, "input"))
    with open(os.path.join(root, "ROW.SH"), "w") as f:
        f.write(row_script)
    shutil.copy(os.path.join(GUEST, "bin/busybox"), os.path.join(root, "bin/busybox"))
    for name, path in programs.items():
        shutil.copy(path, os.path.join(root, "bin", name))
    order = modules_in_order(file_system)
    for name, path in order:
        shutil.copy(path, os.path.join(root, "lib/krv", name + ".ko"))
    with open(os.path.join(root, "lib/krv/order"), "w") as f:
        f.write("".join(name + "\n" for name, _ in order))
    with open(os.path.join(root, "init"), "w") as f:
        f.write(INIT)
    os.chmod(os.path.join(root, "init"), 0o755)
    image = os.path.join(work, "initramfs.cpio")
    names = subprocess.run(["find", "."], cwd=root, check=True, capture_output=True).stdout
    with open(image, "wb") as out:
        subprocess.run(["cpio", "-o", "-H", "newc", "--quiet"], cwd=root, input=names, stdout=out, check=True)
    return image


MAKE_FILE_SYSTEM = {"ext4": ["mkfs.ext4", "-q", "-F"], "xfs": ["mkfs.xfs", "-q", "-f"], "ext2": ["mkfs.ext2", "-q", "-F"]}
CHECK_FILE_SYSTEM = {"ext4": ["e2fsck", "-fn"], "xfs": ["xfs_repair", "-n"], "ext2": ["e2fsck", "-fn"]}


def make_disk(path, file_system="ext4", megabytes=320):
    """An empty disk image (sparse; xfs wants 300 MB at least) with the
    file system's defaults (ext4: delayed allocation, data=ordered, a
    commit every 5 s)."""
    with open(path, "wb") as f:
        f.truncate(megabytes << 20)
    subprocess.run(MAKE_FILE_SYSTEM[file_system] + [path], check=True, capture_output=True)


def file_system_tools_missing(file_system):
    tools = (MAKE_FILE_SYSTEM[file_system][0], CHECK_FILE_SYSTEM[file_system][0])
    missing = [tool for tool in tools if shutil.which(tool) is None]
    return "no " + " or ".join(missing) if missing else None


def kvm_works():
    if not os.access("/dev/kvm", os.W_OK):
        return False
    with open("/proc/cpuinfo") as f:
        return re.search(r"\b(vmx|svm)\b", f.read()) is not None


class Boot:
    """One boot of the guest on the disk, its console read line by line."""

    def __init__(self, initramfs, disk, phase, file_system="ext4", options="", results=None):
        command = ["qemu-system-x86_64", "-m", "256", "-nographic", "-no-reboot", "-kernel", kernel(),
                   "-initrd", initramfs, "-drive", "file=%s,format=raw,if=virtio,cache=writeback" % disk,
                   "-append", "console=ttyS0 quiet loglevel=1 panic=-1 krv.phase=%s krv.fs=%s krv.options=%s"
                   % (phase, file_system, options)]
        if results is not None:
            command += ["-drive", "file=%s,format=raw,if=virtio" % results]
        if kvm_works():
            command[1:1] = ["-enable-kvm", "-cpu", "host"]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.console = ""
        self._pending = b""

    def wait_for(self, pattern, timeout):
        """The first console line that matches pattern, or None when the
        guest ends or timeout seconds pass first."""
        deadline = time.monotonic() + timeout
        regex = re.compile(pattern)
        while True:
            while b"\n" in self._pending:
                line, self._pending = self._pending.split(b"\n", 1)
                text = line.decode("latin-1").rstrip("\r")
                self.console += text + "\n"
                if regex.search(text):
                    return text
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.process.stdout], [], [], min(left, 1.0))
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    return None
                self._pending += chunk

    def cut_power(self):
        """Kills QEMU: the guest's page cache is gone."""
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()

    def wait_end(self, timeout):
        ended = self.wait_for("^KRV-END", timeout) is not None
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.cut_power()
        return ended


def copied_out(console, results):
    """The files the check phase copied onto the results disk, by name
    ("KRV-FILE name size sector" lines); None for one it found absent."""
    files = {}
    with open(results, "rb") as disk:
        for line in console.splitlines():
            words = line.split()
            if len(words) == 4 and words[0] == "KRV-FILE":
                disk.seek(int(words[3]) * 512)
                files[words[1]] = disk.read(int(words[2]))
            elif len(words) == 2 and words[0] == "KRV-NOFILE":
                files[words[1]] = None
    return files


def check_clean(disk, file_system):
    """Whether the check finds the file system sound; on ext2, which has no
    journal, a power cut leaves the bitmaps and free counts behind the
    files, which its check mends without touching a file: those alone count
    as sound there."""
    result = subprocess.run(CHECK_FILE_SYSTEM[file_system] + [disk], capture_output=True, text=True)
    report = result.stdout + result.stderr
    if result.returncode == 0:
        return True, report
    if file_system != "ext2":
        return False, report
    passes = report.split("Pass 5:")
    before, summary = passes[0], passes[-1] if len(passes) == 2 else ""
    early = [line for line in before.splitlines()[1:] if line.strip() and not line.startswith("Pass ")
             and "last write time is in the future" not in line and "hardware clock" not in line]
    benign = ("Block bitmap differences", "Inode bitmap differences", "Free blocks count wrong",
              "Free inodes count wrong", "Fix? no", "WARNING: Filesystem still has errors", "files (", "e2fsck ",
              "Padding at end of", "Directories count wrong")
    late = [line for line in summary.splitlines()[1:] if line.strip() and not any(b in line for b in benign)]
    return not early and not late and len(passes) == 2, report

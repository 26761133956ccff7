#!/usr/bin/env python3
"""A model of linedrop's kept copy, checked over every interleaving.

Two runs work in one directory, on one target or on two, each a host run
(the Linux build: flock of the directory, KRV_HOST.TMP) or a DOS run (no
locks at all: DOSBox, or DOS without SHARE) of a node of its own, which
marks the directory it holds with KRV_NODE.TMP naming its node: a node
runs one program at a time, so a later run of that node takes over a
directory its mark names. Each step below is one call
that the system makes in one step (mkdir, unlink, create, a write);
between any two steps the other run may take any number of its own, and
either run may be killed (a kill -9, a power cut of a file system that
keeps what it was given) or stop with a report (a failed call: the end of
the program then gives the directory back, itself step by step). When
both have ended, the sysop frees a KRV_LOCK.TMP that nothing freed (as
the manual says, knowing no run is live) and the batch runs each target's
command again.

The promise, checked in every reachable state:
  - ownership: at most one live run holds KRV_LOCK.TMP;
  - no kept line lost: each target's text is its original less the lines
    of some of the runs' drop texts, or a first part of such a text whose
    whole stands committed in KRV_COOL.TMP under that target's name;
  - no exit 0 over a wrong file: a run that ends with 0 leaves its target
    the original less its own drop text's lines (and perhaps others').

    python3 keptcopy_model.py            the protocol as built
    python3 keptcopy_model.py --mutants  each fault below must be caught
    KEPTCOPY_MODEL_WIDE=1 python3 keptcopy_model.py   every mix of three runs
"""
import collections
import itertools
import os
import sys

ORIGINAL = {"T1": ("a", "x", "y", "b"), "T2": ("c", "x", "d")}


def dropped(target, drops):
    """The target's original text less every line holding one of drops."""
    return tuple(line for line in ORIGINAL[target] if not any(d in line for d in drops))


# The shared state: the directory's files, and which run holds the flock of
# the directory (host runs only).
Files = collections.namedtuple("Files", "lock free host kept texts flock node")
# KRV_COOL.TMP: whose it is, the lines written so far, and committed (the
# Ctrl-Z, the name and CR LF written: the kept lines are complete).
Kept = collections.namedtuple("Kept", "owner lines committed")
# A run: its kind, target, drop text, where it stands (pc), what it read,
# whether its KRV_COOL.TMP is still marked incomplete, whether it made
# KRV_HOST.TMP, how it ended (None while it runs), its node (DOS runs) and
# whether it made KRV_NODE.TMP.
Run = collections.namedtuple("Run", "kind target drop pc kept incomplete marked end node noded")

OWNING = {"settle", "finishEmpty", "finishHalf", "finishRest", "finishDelete", "settleDelete", "read", "create",
          "write1", "write2", "commit", "empty", "copy1", "copy2", "delete", "give1", "give1n", "give2", "take4",
          "take4n", "take5", "take6", "hook0", "hook1", "hook1n", "hook2", "hook3"}


class Protocol:
    """The steps as built; a mutant overrides one."""

    def take(self, files, i, run):
        """The steps of dosTakeDirectory."""
        if run.pc == "take1":  # host: the flock of the directory, waited for
            if files.flock is not None and files.flock != i:
                return [("wait", files, run)]  # (past a minute: exit 33, as a kill here)
            return [("go", files._replace(flock=i), run._replace(pc="take2"))]
        taken = "take4n" if run.kind == "host" else "take5"
        if run.pc == "take2":  # mkdir: one step on every system
            if not files.lock:
                return [("go", files._replace(lock=True), run._replace(pc=taken))]
            return [("go", files, run._replace(pc="take3a"))]
        if run.pc == "take3a":  # the mark: a host run holds it, or held it and was killed
            if files.host and run.kind == "host":  # ended: the flock is this run's; a claim there goes too
                return [("go", files._replace(free=False), run._replace(pc="take4n"))]
            if files.host:  # nothing on DOS tells
                return [("end", files, run._replace(end=80))]
            return [("go", files, run._replace(pc="take3b"))]
        if run.pc == "take3b":  # the claim, deleted: one deleter only succeeds
            if files.free:
                return [("go", files._replace(free=False), run._replace(pc=taken))]
            if run.kind == "dos":
                return [("go", files, run._replace(pc="take3c"))]
            return [("end", files, run._replace(end=80))]
        if run.pc == "take3c":  # DOS: this node's mark, read, then deleted: its run has ended
            if files.node is not None and files.node == run.node:
                return [("go", files._replace(node=None), run._replace(pc="take5"))]
            return [("end", files, run._replace(end=80))]
        if run.pc == "take4n":  # host: a DOS node's mark found there goes
            return [("go", files._replace(node=None), run._replace(pc="take4"))]
        if run.pc == "take4":  # host: the mark
            return [("go", files._replace(host=True), run._replace(pc="settle", marked=True))]
        if run.pc == "take5":  # DOS: a node's mark found there goes
            return [("go", files._replace(node=None), run._replace(pc="take6"))]
        if run.pc == "take6":  # DOS: this node's mark
            return [("go", files._replace(node=run.node), run._replace(pc="settle", noded=True))]
        raise AssertionError(run.pc)

    def hook(self, files, run):
        """What every end of the program but a kill does, step by step."""
        if run.pc == "hook0":
            kept = files.kept if not run.incomplete else None
            return files._replace(kept=kept), run._replace(pc="hook1", incomplete=False)
        if run.pc == "hook1":
            return (files._replace(host=False) if run.marked else files), run._replace(pc="hook1n", marked=False)
        if run.pc == "hook1n":
            return (files._replace(node=None) if run.noded else files), run._replace(pc="hook2", noded=False)
        if run.pc == "hook2":
            if files.kept is None and not files.free and not files.host and files.node is None:
                return files._replace(lock=False), run._replace(pc="ended")
            return files, run._replace(pc="hook3")
        if run.pc == "hook3":
            return files._replace(free=True), run._replace(pc="ended")
        raise AssertionError(run.pc)


def steps(protocol, files, i, run):
    """The successors of run i's next step: (kind, files, run) with kind go,
    wait or end. A run that ends gives the flock back."""
    pc = run.pc
    if pc.startswith("take"):
        return protocol.take(files, i, run)
    if pc.startswith("hook"):
        files, run = protocol.hook(files, run)
        return [("end" if run.pc == "ended" else "go", files, run)]
    text = dict(files.texts)[run.target]
    texts = dict(files.texts)
    if pc == "settle":  # a KRV_COOL.TMP left before: what its trailer says
        kept = files.kept
        if kept is None:
            return [("go", files, run._replace(pc="read"))]
        if not kept.committed:
            return [("go", files, run._replace(pc="settleDelete"))]
        if kept.owner != run.target:
            return [("go", files, run._replace(pc="hook0", end=80))]
        if text == kept.lines:
            return [("go", files, run._replace(pc="finishDelete"))]
        if kept.lines[:len(text)] == text:
            return [("go", files, run._replace(pc="finishEmpty"))]
        return [("go", files, run._replace(pc="hook0", end=80))]
    if pc == "settleDelete":
        return [("go", files._replace(kept=None), run._replace(pc="read"))]
    if pc in ("finishEmpty", "finishHalf", "finishRest"):
        lines = files.kept.lines
        texts[run.target] = {"finishEmpty": (), "finishHalf": lines[:len(lines) // 2], "finishRest": lines}[pc]
        following = {"finishEmpty": "finishHalf", "finishHalf": "finishRest", "finishRest": "finishDelete"}[pc]
        return [("go", files._replace(texts=frozenset_dict(texts)), run._replace(pc=following))]
    if pc == "finishDelete":
        return [("go", files._replace(kept=None), run._replace(pc="read"))]
    if pc == "read":  # the filter pass's read of the whole target
        return [("go", files, run._replace(pc="create", kept=tuple(l for l in text if run.drop not in l)))]
    if pc == "create":  # create only if none exists: none can, the directory is this run's
        assert files.kept is None, "KRV_COOL.TMP there at the create"
        return [("go", files._replace(kept=Kept(run.target, (), False)), run._replace(pc="write1", incomplete=True))]
    if pc == "write1":
        return [("go", files._replace(kept=Kept(run.target, run.kept[:len(run.kept) // 2], False)),
                 run._replace(pc="write2"))]
    if pc == "write2":  # the rest, the trailer and the commit's CR LF
        return [("go", files._replace(kept=Kept(run.target, run.kept, True)), run._replace(pc="commit"))]
    if pc == "commit":  # on the disk: no longer deleted by the end of the program
        return [("go", files, run._replace(pc="empty", incomplete=False))]
    if pc in ("empty", "copy1", "copy2"):
        texts[run.target] = {"empty": (), "copy1": run.kept[:len(run.kept) // 2], "copy2": run.kept}[pc]
        following = {"empty": "copy1", "copy1": "copy2", "copy2": "delete"}[pc]
        return [("go", files._replace(texts=frozenset_dict(texts)), run._replace(pc=following))]
    if pc == "delete":
        return [("go", files._replace(kept=None), run._replace(pc="give1"))]
    if pc == "give1":
        return [("go", files._replace(host=False) if run.marked else files, run._replace(pc="give1n", marked=False))]
    if pc == "give1n":
        return [("go", files._replace(node=None) if run.noded else files, run._replace(pc="give2", noded=False))]
    if pc == "give2":  # rmdir: only an empty directory
        if files.kept is None and not files.free and not files.host and files.node is None:
            return [("end", files._replace(lock=False), run._replace(end=0))]
        return [("go", files, run._replace(pc="hook0", end=5))]
    raise AssertionError(pc)


def frozenset_dict(texts):
    return tuple(sorted(texts.items()))


class State(collections.namedtuple("State", "files runs")):
    pass


def texts_of(files):
    return dict(files.texts)


def check(state, drops_of):
    """The promise in one state: None, or what is broken."""
    files, runs = state
    owners = [i for i, run in enumerate(runs) if run.end is None and run.pc in OWNING]
    if len(owners) > 1:
        return "two live runs hold KRV_LOCK.TMP"
    texts = texts_of(files)
    for target, text in texts.items():
        choices = drops_of[target]
        whole = [dropped(target, s) for r in range(len(choices) + 1) for s in itertools.combinations(choices, r)]
        if text in whole:
            continue
        kept = files.kept
        if kept and kept.committed and kept.owner == target and kept.lines in whole and kept.lines[:len(text)] == text:
            continue
        return "kept lines of %s lost: %r" % (target, text)
    return None


def successors(protocol, state):
    files, runs = state
    # The sysop frees a KRV_LOCK.TMP that nothing freed, at a moment no run
    # is live: each has ended or has not started.
    if files.lock and not files.free and all(r.pc == "ended" or r.pc in ("take1", "take2") for r in runs):
        yield ("free",), State(files._replace(free=True), runs)
    for i, run in enumerate(runs):
        if run.end is not None and not run.pc.startswith("hook"):
            continue
        if run.pc == "ended":
            continue
        for kind, next_files, next_run in steps(protocol, files, i, run):
            if kind == "wait":
                continue
            if kind == "end" or next_run.pc == "ended":
                next_files = next_files._replace(flock=None) if next_files.flock == i else next_files
                next_run = next_run._replace(pc="ended", end=next_run.end if next_run.end is not None else 5)
            yield ("step", i, next_run.end), State(next_files, runs[:i] + (next_run,) + runs[i + 1:])
        live_owner = run.pc not in ("take1",) and not run.pc.startswith("hook") and run.end is None
        # A kill: nothing more of it, but the system drops its flock.
        killed = files._replace(flock=None) if files.flock == i else files
        yield ("kill", i), State(killed, runs[:i] + (run._replace(pc="ended", end="killed"),) + runs[i + 1:])
        # A failed call: the end of the program gives the directory back.
        if live_owner and run.pc in OWNING:
            yield ("fail", i), State(files, runs[:i] + (run._replace(pc="hook0", end=162),) + runs[i + 1:])
        elif live_owner:
            yield ("fail", i), State(killed, runs[:i] + (run._replace(pc="ended", end=162),) + runs[i + 1:])


def exit_zero_fault(state, previous, drops_of):
    """A run that has just ended with 0 must leave its target without its own drop text's lines."""
    for run, before in zip(state.runs, previous.runs):
        if run.end == 0 and before.end is None:
            text = texts_of(state.files)[run.target]
            choices = drops_of[run.target]
            ok = [dropped(run.target, s) for r in range(len(choices) + 1) for s in itertools.combinations(choices, r)
                  if run.drop in s]
            if text not in ok:
                return "exit 0 over %s holding %r" % (run.target, text)
    return None


def rerun_all(protocol, files, configuration, drops_of):
    """The batch's run on each target, in turn, nobody else running (a DOS
    run on the node of the run before it); where one stops beside a
    KRV_LOCK.TMP that nothing freed, the sysop frees it and the batch runs
    again. Each must end with 0, or with 80 beside a kept copy that the
    promise still holds."""
    for rounds in range(2):
        ends = []
        for node, (kind, target, drop) in enumerate(configuration, 1):
            run = start_run(kind, target, drop, node)
            state = State(files._replace(flock=None), (run,))
            while state.runs[0].pc != "ended":
                options = [s for e, s in successors(protocol, state) if e[0] == "step"]
                assert len(options) == 1, "a rerun has no single way on"
                previous, state = state, options[0]
                broken = check(state, drops_of) or exit_zero_fault(state, previous, drops_of)
                if broken:
                    return broken, state
            files = state.files
            ends.append(state.runs[0].end)
        if not (files.lock and not files.free and 80 in ends):
            break
        files = files._replace(free=True)
    for end in ends:
        if end not in (0, 80):
            return "the rerun ended with %r" % (end,), state
    return None, State(files, ())


def start_run(kind, target, drop, node):
    """A run before its first step; a DOS run is of node node, as is its rerun."""
    return Run(kind, target, drop, "take1" if kind == "host" else "take2", None, False, False, None,
               node if kind == "dos" else None, False)


def explore(protocol, configuration, safety_only=False):
    drops_of = collections.defaultdict(tuple)
    for _, target, drop in configuration:
        drops_of[target] += (drop,)
    for target in ORIGINAL:
        drops_of[target] += ()
    files = Files(False, False, False, None, frozenset_dict(ORIGINAL), None, None)
    runs = tuple(start_run(kind, target, drop, node) for node, (kind, target, drop) in enumerate(configuration, 1))
    start = State(files, runs)
    seen = {start: None}
    queue = collections.deque([start])
    ended = 0
    while queue:
        state = queue.popleft()
        broken = check(state, drops_of)
        if broken is None and all(run.pc == "ended" for run in state.runs):
            ended += 1
            broken, last = rerun_all(protocol, state.files, configuration, drops_of)
            if broken and safety_only and broken.startswith("the rerun ended"):
                broken = None
            if broken:
                return broken, trace(seen, state), len(seen), ended
        if broken:
            return broken, trace(seen, state), len(seen), ended
        for event, following in successors(protocol, state):
            if following not in seen:
                bad = exit_zero_fault(following, state, drops_of)
                seen[following] = (state, event)
                if bad:
                    return bad, trace(seen, following), len(seen), ended
                queue.append(following)
    return None, None, len(seen), ended


def trace(seen, state):
    lines = []
    while seen[state] is not None:
        previous, event = seen[state]
        lines.append("%s -> %s" % (event, [(r.pc, r.end) for r in state.runs]))
        state = previous
    return "\n".join(reversed(lines))


CONFIGURATIONS = [
    ((a, "T1", "x"), (b, target, drop))
    for a, b in (("host", "host"), ("dos", "dos"), ("host", "dos"), ("dos", "host"))
    for target, drop in (("T1", "y"), ("T2", "x"))
] + [
    # A third run, while the sysop may free what a killed one left.
    (("host", "T1", "x"), ("dos", "T1", "y"), ("host", "T2", "x")),
    (("dos", "T1", "x"), ("host", "T1", "y"), ("dos", "T2", "x")),
]
# KEPTCOPY_MODEL_WIDE=1: every mix of three runs' kinds and targets.
if os.environ.get("KEPTCOPY_MODEL_WIDE"):
    CONFIGURATIONS += [
        ((a, "T1", "x"), (b, "T1", "y"), (c, t, "b" if t == "T1" else "x"))
        for a, b, c in itertools.product(("host", "dos"), repeat=3) for t in ("T1", "T2")
    ]


class WithoutTheDirectory(Protocol):
    """A DOS run that takes KRV_LOCK.TMP when it stands (no claim)."""

    def take(self, files, i, run):
        if run.pc == "take3b":
            return [("go", files, run._replace(pc="settle"))]
        return Protocol.take(self, files, i, run)


class AdoptingWithoutTheMark(Protocol):
    """A host run that takes over any KRV_LOCK.TMP under its flock."""

    def take(self, files, i, run):
        if run.pc == "take3a" and run.kind == "host":
            return [("go", files._replace(free=False), run._replace(pc="take4"))]
        return Protocol.take(self, files, i, run)


class KeptCopyDroppedAfterItsCommit(Protocol):
    """The end of the program deleting KRV_COOL.TMP after the target was emptied."""

    def hook(self, files, run):
        if run.pc == "hook0":
            return files._replace(kept=None), run._replace(pc="hook1", incomplete=False)
        return Protocol.hook(self, files, run)


class DosIgnoringTheMark(Protocol):
    """A DOS run that claims a KRV_LOCK.TMP a host run marked."""

    def take(self, files, i, run):
        if run.pc == "take3a" and run.kind == "dos":
            return [("go", files, run._replace(pc="take3b"))]
        return Protocol.take(self, files, i, run)


class AnyNodesMark(Protocol):
    """A DOS run that takes over a KRV_LOCK.TMP whatever node its mark names."""

    def take(self, files, i, run):
        if run.pc == "take3c" and files.node is not None:
            return [("go", files._replace(node=None), run._replace(pc="take5"))]
        return Protocol.take(self, files, i, run)


MUTANTS = [WithoutTheDirectory, AdoptingWithoutTheMark, KeptCopyDroppedAfterItsCommit, DosIgnoringTheMark,
           AnyNodesMark]


def main():
    if "--mutants" in sys.argv:
        caught = True
        for mutant in MUTANTS:
            found = None
            for configuration in CONFIGURATIONS:
                broken, _, _, _ = explore(mutant(), configuration, safety_only=True)
                if broken:
                    found = (configuration, broken)
                    break
            print("%-32s %s" % (mutant.__name__, "caught: %s in %s" % (found[1], found[0]) if found else "NOT CAUGHT"))
            caught = caught and found is not None
        return 0 if caught else 1
    total = 0
    for configuration in CONFIGURATIONS:
        broken, path, states, ended = explore(Protocol(), configuration)
        total += states
        print("%-58s %7d states, %6d ends, %s" % (configuration, states, ended, broken or "the promise holds"))
        if broken:
            print(path)
            return 1
    print("%d states in all, every one holding the promise" % total)
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Running a stack test's table of checks: each check's verdict (ok, FAIL,
"cannot" where the stack lacks what it needs, KNOWN for a fault of the program
listed on the stack as not mended yet), and the script's entry point, one
stack per run (its name, or ORV_STACK; --list prints the names)."""

import glob
import os
import subprocess
import sys

from desk import Desktop


class Cannot(Exception):
    """The stack lacks what the check needs (not a fault of the program)."""


def live_checks(run):
    """(name, check) of each of run.CHECKS in turn while the program on
    run.d runs; a FAIL for each once it has ended."""
    for name, check in run.CHECKS:
        if run.d.proc and run.d.proc.poll() is not None:
            run.results.append((name, "FAIL", "the program has ended (last log line: %s)" %
                                (run.d.log_lines() or ["-"])[-1]))
        else:
            yield name, check


def verdict(name, check, known):
    """(name, verdict, note) of running check(); known: what is known of the
    fault of the program that makes it fail there, or None. A check may return
    a note for its ok. Returns also whether it failed (FAIL or KNOWN)."""
    try:
        note = check()
        return (name, "ok", "listed as a known fault: take it off the stack's list once it "
                "holds" if known else note or ""), False
    except Cannot as e:
        return (name, "cannot", str(e)), False
    except (AssertionError, subprocess.CalledProcessError) as e:
        why = str(e) or repr(e)
        return ((name, "KNOWN", "%s (%s)" % (known, why)) if known else (name, "FAIL", why)), True


def main(stacks, make_run, size, columns, after_fail=None):
    """Runs the stack the command line or ORV_STACK names: make_run(stack,
    desk) gives an object whose run() fills its `results`; they are printed in
    `columns` (the widths of the stack's and the check's names). On a failure
    the sessions' own logs are printed, then after_fail(desk) runs."""
    if sys.argv[1:] == ["--list"]:
        print(";".join(s.name for s in stacks))
        return 0
    stack = {s.name: s for s in stacks}[(sys.argv[1:] or [os.environ.get("ORV_STACK")])[0]]
    line = "%%-%ds %%-%ds %%-6s %%s" % columns
    with Desktop(*size, session=stack.session) as d:
        run = make_run(stack, d)
        try:
            run.run()
        finally:
            for name, result, note in run.results:
                print(line % (stack.name, name, result, note))
            if any(r[1] == "FAIL" for r in run.results):
                # The window managers', compositors' and sessions' own.
                for path in sorted(glob.glob(os.path.join(d.tmp, "*.log"))):
                    with open(path, errors="replace") as f:
                        tail = f.read().splitlines()[-20:]
                    print("--- the end of %s:" % os.path.basename(path))
                    print("\n".join(tail) or "(nothing)")
                if after_fail:
                    after_fail(d)
    return 1 if any(r[1] == "FAIL" for r in run.results) else 0

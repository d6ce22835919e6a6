#!/usr/bin/env python3
"""Names the tests that failed in a first ctest run and passed when run again.

    retry_report.py FIRST.xml RETRY.xml

Both files are ctest's --output-junit reports. For each test that failed in
FIRST and passed in RETRY it prints one line,
"PASSED ON RETRY: <test>: <the first run's failure line>", where the failure
line is the last verdict the test printed ("FAIL ..." or an exception's
message), else its last line.
"""
import sys
import xml.etree.ElementTree as ET


def cases(path):
    return {c.get("name"): c for c in ET.parse(path).getroot().iter("testcase")}


def failure_line(case):
    lines = [l.strip() for l in (case.findtext("system-out") or "").splitlines()]
    lines = [l for l in lines if l]
    # A check's own verdict ("FAIL  what: why") or an exception's last line,
    # rather than what a test prints after it (where its screenshots are).
    said = [l for l in lines if l.startswith("FAIL") or "Error" in l.split(":")[0]]
    if said or lines:
        return (said or lines)[-1]
    # ctest records no output for a test it ended at its timeout.
    return "failed after %.0f s with no output" % float(case.get("time") or 0)


def main(first_path, retry_path):
    first, retry = cases(first_path), cases(retry_path)
    for name, case in first.items():
        again = retry.get(name)
        if case.get("status") == "fail" and again is not None and again.get("status") == "run":
            print("PASSED ON RETRY: %s: %s" % (name, failure_line(case)))


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

#!/usr/bin/env python3
"""The terminal as a person sees it: standard output and standard error on one
pseudo-terminal, the boxes answered when they ask, the screen read line by line.

Each line once and whole (a failure line under its page's line, never inside it), no
blank rows before the banner, the count line once, and each page's place in the batch.
Where standard output is a pipe, it still carries the failure and count lines.

Usage: terminal_lines_test.py ADD_TOOL REPOSITORY
"""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile

add, top = sys.argv[1], sys.argv[2]
PLACE = re.compile(r"\[(\d+)/(\d+)\]")
COUNT = re.compile(r"\d+ converted, \d+ not converted")
PROMPT = re.compile(rb"\[(Y/n|O/c)\][^\n]*$")


def fail(why, screen=""):
    print(f"FAILED: {why}\n{screen}", file=sys.stderr)
    sys.exit(1)


def run_at_terminal(args, cwd, stdout_pipe=False):
    """Runs the tool on a pseudo-terminal, answering each prompt with Enter as it comes.
    Returns what the terminal shows (CR LF read as one line end) and what went to a pipe."""
    master, slave = pty.openpty()
    out = subprocess.PIPE if stdout_pipe else slave
    env = dict(os.environ, TOVARINE_UI="tty", LANG="C.UTF-8", LC_ALL="")
    proc = subprocess.Popen(args, cwd=cwd, stdin=slave, stdout=out, stderr=slave, env=env)
    os.close(slave)
    shown, asked = b"", 0  # asked: where the screen stood at the last answer
    while True:
        ready, _, _ = select.select([master], [], [], 20)
        if not ready:
            proc.kill()
            fail("the tool stopped answering", shown.decode(errors="replace"))
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the tool ended and the terminal closed
            break
        if not chunk:
            break
        shown += chunk
        if PROMPT.search(shown[asked:]):
            os.write(master, b"\n")
            asked = len(shown)
    piped = proc.stdout.read().decode() if stdout_pipe else ""
    proc.wait()
    os.close(master)
    text = shown.decode(errors="replace").replace("\r\r\n", "\n").replace("\r\n", "\n")
    return text.split("\n"), piped


def check_screen(lines, pages):
    screen = "\n".join(lines)
    if not lines[0].startswith("AddTovarineLite "):
        fail("the screen does not begin with the banner", screen)
    counts = [line for line in lines if COUNT.search(line)]
    if len(counts) != 1 or not COUNT.fullmatch(counts[0].rstrip(".").split(" (")[0]):
        fail("the count line is not shown once, alone", screen)
    places = [(i, PLACE.findall(line)) for i, line in enumerate(lines) if PLACE.search(line)]
    if any(len(found) != 1 for _, found in places):
        fail("a line holds two pages' lines", screen)
    if [found[0] for _, found in places] != [(str(n), str(pages)) for n in range(1, pages + 1)]:
        fail(f"the pages' places are not 1 to {pages} in order", screen)
    for i, line in enumerate(lines):
        if "not found:" in line and not line.startswith("    "):
            fail("a failure line stands inside another line", screen)
    return places


work = tempfile.mkdtemp(prefix="tovarine-pty-")
try:
    fresh, site = os.path.join(work, "fresh"), os.path.join(work, "site")
    shutil.copytree(os.path.join(top, "examples"), fresh)
    # p1.html, the next page of index.html, loses an image: its line goes under index.html's.
    p1 = os.path.join(fresh, "photos", "p1.html")
    with open(p1, encoding="utf-8") as f:
        page = f.read()
    with open(p1, "w", encoding="utf-8") as f:
        f.write(page.replace("<img ", '<img src="img/missing.gif"><img ', 1))
    pages = ["photos/index.html", "photos/p1.html", "photos/p2.html", "photos/p3.html"]

    shutil.copytree(fresh, site)
    lines, _ = run_at_terminal([add] + pages, site)
    places = check_screen(lines, len(pages))
    first = places[0][0]
    if not lines[first].endswith(": OK.") or "not found: img/missing.gif" not in lines[first + 1]:
        fail("the missing image is not told under its page's line", "\n".join(lines))

    # The same run with standard output on a pipe: scripts still read the failure and
    # count lines there, and the terminal shows each once.
    shutil.rmtree(site)
    shutil.copytree(fresh, site)
    lines, piped = run_at_terminal([add] + pages, site, stdout_pipe=True)
    check_screen(lines, len(pages))
    if not COUNT.search(piped) or "not found: img/missing.gif" not in piped:
        fail("standard output on a pipe lost the failure or count line", piped)
finally:
    shutil.rmtree(work)
print("terminal lines: all passed")

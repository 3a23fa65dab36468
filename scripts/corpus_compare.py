#!/usr/bin/env python3
"""Reads what corpus_compare.sh left in OUT_DIR and prints the report: per locale and drop
order the rules that chose the next pages, the pages that did not come back from the remove
tool, and every page whose bytes after the add tool differ between the old and the new
build, with its cause and how a browser reads each.

Usage: corpus_compare.py CORPUS OUT_DIR LOCALE..."""
import collections
import difflib
import os
import re
import subprocess
import sys

RULES = {
    "(rel=next)": "rel=next",
    "(rel=prev back)": "rel=prev back", "(rel=prev の逆)": "rel=prev back",
    "(labelled next)": "labelled next", "(「次」のリンク)": "labelled next",
    "(in batch)": "in batch", "(指定順)": "in batch",
    "(last page)": "last page", "(最後のページ)": "last page",
    "(contents)": "contents", "(目次から)": "contents",
}
# The boxes' titles in Japanese, named as in English.
BOXES = {"参照先の選択": "next page select", "参照先エラー": "next page referring error", "次ページなし": "no next page"}
BLOCK = re.compile(rb"<!-- Tovarine insert -->.*?// --></script>", re.S)
IMAGE = re.compile(rb'nextImg\d+\.src="([^"]*)"')


def decode(data, locale):
    return data.decode("cp932" if "SJIS" in locale else "utf-8", "replace").replace("\r", "")


class Record:
    def __init__(self, page):
        self.page, self.text, self.questions, self.boxes = page, "", 0, []

    @property
    def converted(self):
        return self.text.rstrip().endswith(": OK.")

    @property
    def next(self):
        if " -> " not in self.text:
            return None
        return self.text.rsplit(" -> ", 1)[1].split(" (", 1)[0].split("  :", 1)[0].strip()

    @property
    def rule(self):
        for words, rule in RULES.items():
            if words in self.text:
                return rule
        if self.questions:
            return "questions asked"
        if " -> " in self.text and not self.boxes:
            return "only link (no question)"
        if " -> " not in self.text and not self.boxes:
            why = self.text[len(self.page.rsplit("/", 1)[-1]):].replace("(no convert)", "").strip(" :")
            return "not converted: " + why if why else "none (no link)"
        return "box: " + "; ".join(self.boxes)


def parse_log(text, folder="", expected=None):
    """The page records of one run's log. EXPECTED, the pages in their order, finds the
    page lines of a log without places ([n/N])."""
    records, current, box = [], None, None
    for line in text.split("\n"):
        if box is not None:
            if line.startswith("[Y/n]"):
                current and setattr(current, "questions", current.questions + 1)
                box = None
            elif line.startswith("[O/c]"):
                box = None
            elif current and box == "AddTovarine Lite":
                # The box names no cause in its title: its first line says it.
                current.boxes.append("already set" if "already set" in line or "設置済" in line else line)
                box = ""
            continue
        if re.match(r"^\[(Add|Del)Tovarine", line):
            box = line.strip("[] ")
            if current and box != "AddTovarine Lite":
                title = box.split(" : ", 1)[-1]
                current.boxes.append(BOXES.get(title, title))
            continue
        placed = re.match(r"^  \[\d+/\d+\] (.*)$", line)
        if placed and expected is None:
            name = re.split(r" -> | \(| : ", placed.group(1), maxsplit=1)[0].strip()
            current = Record(folder + name)
            current.text = placed.group(1)
            records.append(current)
        elif expected is not None and len(records) < len(expected) and (
                re.match(r"^  (\[\d+/\d+\] )?" + re.escape(expected[len(records)]) + r"( |$)", line)):
            current = Record(folder + expected[len(records)])
            current.text = re.sub(r"^  (\[\d+/\d+\] )?", "", line)
            records.append(current)
        elif re.match(r"^\S.*/ : ?$", line) and expected is None:
            folder = folder.split("/")[0] + "/" + line.rsplit(" : ", 1)[0].strip() if "/" in folder else folder
        elif line.startswith("    "):
            continue
        elif line.startswith((" ", "(", ":")) and current:
            # The page's line goes on after a box.
            current.text += line
    return records


def add_records(out, locale, name):
    """Per page (its path in the corpus) its record of the add tool's run."""
    logs = os.path.join(out, locale, name, "add")
    records = {}
    for root, _, files in os.walk(logs):
        rel = os.path.relpath(root, logs)
        if name.endswith("pages") and "pages" in files:
            with open(os.path.join(root, "pages"), encoding="utf-8", errors="surrogateescape") as f:
                expected = f.read().split("\n")[:-1]
            with open(os.path.join(root, "run.err"), "rb") as f:
                text = decode(f.read(), locale)
            found = parse_log(text, rel + "/", expected)
        elif name.endswith("folder"):
            found = []
            for log in (f for f in files if f.endswith(".err")):
                with open(os.path.join(root, log), "rb") as f:
                    found += parse_log(decode(f.read(), locale), rel + "/")
        else:
            continue
        for record in found:
            records[os.path.normpath(record.page)] = record
    return records


def pages_of(corpus):
    for root, _, files in os.walk(corpus):
        for f in files:
            if f.lower().endswith((".htm", ".html")):
                yield os.path.relpath(os.path.join(root, f), corpus)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def insertions(original, changed):
    """What CHANGED adds to ORIGINAL: (offset in the original, bytes) each, and whether
    anything of the original was changed or taken out."""
    matcher = difflib.SequenceMatcher(None, original, changed, autojunk=False)
    added, altered = [], False
    for op, i1, i2, j1, j2 in matcher.get_opcodes():
        if op == "insert":
            added.append((i1, changed[j1:j2]))
        elif op != "equal":
            altered = True
    return added, altered


def shape(original, converted):
    """The blocks (offset in the original, images) and the other insertions of a page."""
    blocks, rest, taken = [], bytearray(), 0
    for m in BLOCK.finditer(converted):
        rest += converted[taken:m.start()]
        blocks.append((len(rest), tuple(IMAGE.findall(m.group()))))
        taken = m.end()
    rest += converted[taken:]
    rest = bytes(rest)
    start = 0
    while start < min(len(original), len(rest)) and original[start] == rest[start]:
        start += 1
    end = 0
    while end < min(len(original), len(rest)) - start and original[-1 - end] == rest[-1 - end]:
        end += 1
    others, altered = insertions(original[start:len(original) - end], rest[start:len(rest) - end])
    others = [(start + i, text) for i, text in others]
    return [(in_original(offset, others), images) for offset, images in blocks], others, altered


def in_original(offset, others):
    """The offset in the original of OFFSET in the page without its blocks; within an
    insertion, the offset the insertion stands at."""
    shift = 0
    for at, text in others:
        if offset < at + shift:
            break
        if offset <= at + shift + len(text):
            return at
        shift += len(text)
    return offset - shift


def causes(original, old_bytes, new_bytes, old, new):
    if old.converted != new.converted:
        return ["converted/not"]
    if old.next != new.next:
        return ["next page changed"]
    old_blocks, old_others, old_altered = shape(original, old_bytes)
    new_blocks, new_others, new_altered = shape(original, new_bytes)
    found = []
    if [o for o, _ in old_blocks] != [o for o, _ in new_blocks]:
        found.append("block placed differently")
    if [i for _, i in old_blocks] != [i for _, i in new_blocks]:
        found.append("images differently")
    onload = lambda others: [(o, t) for o, t in others if b"preloadNext" in t]
    if onload(old_others) != onload(new_others):
        found.append("onLoad differently")
    if [x for x in old_others if b"preloadNext" not in x[1]] != [x for x in new_others if b"preloadNext" not in x[1]]:
        found.append("line breaks differently")
    if old_altered or new_altered:
        found.append("original bytes changed (%s)" % ("old" if old_altered else "new"))
    return found or ["other"]


def tree_check(corpus, converted, pages, work):
    """Per page the problems tree_check.js finds (empty: read as the original, plus ours)."""
    if not pages:
        return {}
    listing = os.path.join(work, "tree-list")
    with open(listing, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("".join(p + "\n" for p in pages))
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "tree_check.js")
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    run = subprocess.run(["node", script, corpus, converted, listing], capture_output=True, text=True, env=env)
    result = {p: "" for p in pages}
    for line in run.stdout.splitlines():
        page, _, problems = line.partition(": ")
        if page in result:
            result[page] = problems
    return result


def given_back(original, removed):
    """What the remove tool left otherwise than the original."""
    at = 0
    while at < min(len(original), len(removed)) and original[at] == removed[at]:
        at += 1
    for extra in (b"\r\n", b"\n"):
        if removed == original[:at] + extra + original[at:]:
            # Where the bytes before end in CR LF the line break may be the page's own.
            known = ", after CR LF: told apart from the page's own by nothing" if original[:at].endswith(b"\r\n") else ""
            return "a line break more at byte %d, before %r%s" % (at, original[at:at + 6], known)
    return "differs from byte %d" % at


def verdict(old_tree, new_tree):
    old_ok, new_ok = old_tree == "", new_tree == ""
    return {(True, True): "both fine", (False, True): "new is right",
            (True, False): "old was right", (False, False): "both wrong"}[(old_ok, new_ok)]


def main():
    corpus, out, locales = sys.argv[1], sys.argv[2], sys.argv[3:]
    pages = sorted(pages_of(corpus))
    print("%d pages (.htm/.html) in the corpus" % len(pages))
    for locale in locales:
        base = os.path.join(out, locale)
        runs = {name: add_records(out, locale, name) for name in ("old-pages", "new-pages", "new-folder")}
        print("\n== %s ==" % locale)
        for name, records in runs.items():
            converted = sum(r.converted for r in records.values())
            rules = collections.Counter(r.rule for r in records.values())
            unlogged = len([p for p in pages if p not in records])
            print("%-10s %4d pages logged, %4d converted, %d not in the log" % (name, len(records), converted, unlogged))
            if name.startswith("new"):
                for rule, count in rules.most_common():
                    print("    %-28s %4d (%d converted)" % (rule, count,
                          sum(r.converted for r in records.values() if r.rule == rule)))
            back = [p for p in pages if read(os.path.join(base, name, "removed", p)) != read(os.path.join(corpus, p))]
            print("    round trip: %d pages not given back%s" % (len(back), "".join(
                "\n      %s (%s)" % (p, given_back(read(os.path.join(corpus, p)), read(os.path.join(base, name, "removed", p))))
                for p in back)))
            added = os.path.join(base, name, "added")
            changed = [p for p in pages if read(os.path.join(added, p)) != read(os.path.join(corpus, p))]
            failed = {p: why for p, why in tree_check(corpus, added, changed, base).items() if why}
            print("    tree check: %d changed pages read, %d read otherwise than the original plus ours%s" % (
                len(changed), len(failed), "".join("\n      %s: %s" % item for item in sorted(failed.items()))))
        for name in ("old-pages", "new-pages"):
            for log in sorted(f for f in subprocess.run(["find", os.path.join(base, name), "-name", "*.rc"],
                                                      capture_output=True, text=True).stdout.split()):
                with open(log) as f:
                    code = f.read().strip()
                if code not in ("0", "1"):
                    print("    exit code %s: %s" % (code, os.path.relpath(log, base)))
        old, new = runs["old-pages"], runs["new-pages"]
        differing = []
        for p in pages:
            a = read(os.path.join(base, "old-pages", "added", p))
            b = read(os.path.join(base, "new-pages", "added", p))
            if a != b:
                o, n = old.get(p, Record(p)), new.get(p, Record(p))
                differing.append((p, causes(read(os.path.join(corpus, p)), a, b, o, n), o, n))
        trees = {}
        for name, records in (("old-pages", old), ("new-pages", new)):
            converted = [p for p, _, _, _ in differing if records.get(p) and records[p].converted]
            trees[name] = tree_check(corpus, os.path.join(base, name, "added"), converted, base)
        groups = collections.defaultdict(list)
        for p, found, o, n in differing:
            groups[found[0]].append((p, found, o, n))
        print("\n%d pages whose bytes after the add tool differ (old-pages vs new-pages):" % len(differing))
        for cause, items in sorted(groups.items()):
            print("  %s: %d" % (cause, len(items)))
            for p, found, o, n in items:
                ot = trees["old-pages"].get(p, "not converted")
                nt = trees["new-pages"].get(p, "not converted")
                print("    %s  [%s]\n      old: %s -> %s  tree: %s\n      new: %s -> %s (%s)  tree: %s\n      verdict: %s" % (
                    p, ", ".join(found), "converted" if o.converted else "not converted", o.next, ot or "ok",
                    "converted" if n.converted else "not converted", n.next, n.rule, nt or "ok",
                    verdict(ot, nt) if o.converted and n.converted else "judge by the next page"))
        folder = runs["new-folder"]
        same = sum(read(os.path.join(base, "new-pages", "added", p)) == read(os.path.join(base, "new-folder", "added", p))
                   for p in pages)
        print("\nnew-pages vs new-folder: %d pages alike, %d differ" % (same, len(pages) - same))
        for p in pages:
            a, b = new.get(p), folder.get(p)
            if (a and a.converted) != (b and b.converted) or (a and b and a.converted and a.next != b.next):
                state = lambda r: "not in the log" if r is None else "%s -> %s (%s)" % (
                    "converted" if r.converted else "not converted", r.next, r.rule)
                print("    %s: pages %s; folder %s" % (p, state(a), state(b)))


if __name__ == "__main__":
    main()

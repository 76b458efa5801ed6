#!/usr/bin/env python3
"""The web page of the top list in a real browser.

Runs examples/run-sample with the built binary, opens the page it writes
(and the expected page of the end-to-end tests, whose descriptions hold
markup) in headless Chromium, and reads the DOM the browser built: the rows
of the top list, the bars of the chart with their labels, the week's table,
text where a description held markup, nothing loaded and nothing reported on
the browser's console. Screenshots at 1280x900 and 390x844, light and dark,
stay in the output directory. Exits 77 (skipped) when there is no Chromium.
"""
import argparse
import glob
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile


class Dom(html.parser.HTMLParser):
    """The elements of a page with their attributes, classes and the text
    inside each, as the browser's serialisation gives them."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements = []  # (tag, attrs, text list)
        self.open = []

    def handle_starttag(self, tag, attrs):
        element = (tag, dict(attrs), [])
        self.elements.append(element)
        if tag not in ("meta", "link", "br", "img", "input", "rect", "line"):
            self.open.append(element)

    def handle_endtag(self, tag):
        while self.open:
            if self.open.pop()[0] == tag:
                break

    def handle_data(self, data):
        for element in self.open:
            element[2].append(data)

    def find(self, tag, cls=None):
        found = []
        for t, attrs, text in self.elements:
            if t == tag and (cls is None or cls in attrs.get("class", "").split()):
                found.append((attrs, "".join(text)))
        return found


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


def chromium_run(chromium, args, page):
    base = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
            "--no-first-run", "--enable-logging=stderr", "--v=0"]
    done = subprocess.run(base + args + ["file://" + os.path.abspath(page)], capture_output=True, text=True,
                          timeout=120)
    console = [line for line in done.stderr.splitlines() if ":CONSOLE" in line]
    return done, console


def dump(chromium, page):
    done, console = chromium_run(chromium, ["--dump-dom"], page)
    check(done.returncode == 0, f"chromium --dump-dom {page} exits {done.returncode}")
    check(not console, f"{page}: the browser's console says: {console}")
    dom = Dom()
    dom.feed(done.stdout)
    return dom


def nothing_loaded(dom, page):
    check(not dom.find("script"), f"{page}: a script element")
    for tag, attrs, _ in dom.elements:
        for name in ("src", "href", "srcset", "data", "action"):
            check(name not in attrs, f"{page}: <{tag} {name}=...> would load something")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    chromium = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("SKIP: no Chromium to open the page in (Debian package chromium)")
        return 77

    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="tallier-browser-") as scratch:
        env = dict(os.environ, TMPDIR=scratch, TALLIER=args.binary)
        sample = subprocess.run([os.path.join(args.source, "examples", "run-sample")], env=env,
                                capture_output=True, text=True, timeout=120)
        check(sample.returncode == 0, f"run-sample exits {sample.returncode}: {sample.stderr}")
        pages = glob.glob(os.path.join(scratch, "tallier-sample-*", "TOPLIST.HTM"))
        check(len(pages) == 1, f"run-sample wrote {len(pages)} pages")
        if not pages:
            return 1
        page = pages[0]
        check("file://" + page in sample.stdout, "run-sample does not show where the page is")
        shutil.copy(page, os.path.join(args.out, "sample.htm"))

        dom = dump(chromium, page)
        nothing_loaded(dom, page)
        top_rows = [t for a, t in dom.find("tr") if "class" not in a]
        names = [t for a, t in dom.find("td", "name")]
        check(len(dom.find("table", "top")) == 1, "no top list table")
        check(names[:3] == ["DOORWAR.ZIP", "SCANIT.ZIP", "CHESS4.ZIP"], f"top list names {names[:3]}")
        counts = [t for a, t in dom.find("td", "count")]
        check(counts[:3] == ["34", "23", "16"], f"top list counts {counts[:3]}")
        descriptions = [t for a, t in dom.find("td", "desc")]
        check(len(descriptions) == 10, f"{len(descriptions)} descriptions in the top list, not 10")
        check(len(top_rows) >= 10, f"{len(top_rows)} table rows")
        svgs = dom.find("svg")
        check(len(svgs) == 1, f"{len(svgs)} charts")
        titles = [t for a, t in dom.find("title")]
        check(any(t.startswith("Downloads per day from Mon 23 Nov 2026 to Tue 22 Dec 2026") for t in titles),
              f"the chart's title is missing: {titles[:3]}")
        bars = dom.find("rect")
        check(len(bars) == 30, f"{len(bars)} bars, not 30")
        bar_titles = [t for t in titles if ": " in t and "download" in t]
        check(len(bar_titles) == 30, f"{len(bar_titles)} bars with a title")
        check(any(t == "Sat 19 Dec 2026: 6 downloads" for t in bar_titles), f"no bar for 19 Dec: {bar_titles}")
        labels = [t for a, t in dom.find("text") if "class" not in a]
        check(len(labels) == 30, f"{len(labels)} count labels")
        week = dom.find("table", "week")
        check(len(week) == 1, "no table of the week")

        for name, size, dark in (("wide", "1280,900", False), ("narrow", "390,844", False),
                                 ("wide-dark", "1280,900", True), ("narrow-dark", "390,844", True)):
            shot = os.path.join(args.out, name + ".png")
            if os.path.exists(shot):
                os.remove(shot)
            extra = ["--force-dark-mode"] if dark else []
            done, console = chromium_run(chromium, extra + [f"--window-size={size}", f"--screenshot={shot}"], page)
            check(done.returncode == 0 and os.path.exists(shot) and os.path.getsize(shot) > 10000,
                  f"no screenshot {shot}")
            check(not console, f"{name}: the browser's console says: {console}")

        # Markup in a description, a title and CP437 letters, as text.
        marked = os.path.join(args.source, "tests", "e2e", "pages", "download_log.htm")
        dom = dump(chromium, marked)
        nothing_loaded(dom, marked)
        descriptions = [t for a, t in dom.find("td", "desc")]
        check("<script>alert('owned')</script>" in descriptions, f"the markup is not text: {descriptions}")
        check('Café editor: ╔═╗ boxes & "quotes"' in descriptions, f"the code page: {descriptions}")
        h1 = [t for a, t in dom.find("h1")]
        check(h1 == ["Top <Downloads> & more"], f"the title: {h1}")

    print(f"screenshots in {args.out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

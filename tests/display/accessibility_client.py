# accessibility_client.py: reads the running program through AT-SPI as a screen reader does, types
# into its box with xdotool, and checks what it was told. Exits non-zero on the first mismatch.
# Run by accessibility.sh with a D-Bus session and the accessibility bus already up.
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def log(message):
    print(f"[accessibility_client] {message}", file=sys.stderr, flush=True)


def fail(message):
    log(f"FAIL: {message}")
    sys.exit(1)


def expect(what, expected, actual):
    if expected != actual:
        fail(f"{what}: expected {expected!r}, actual {actual!r}")
    log(f"ok: {what} = {actual!r}")


def find(accessible, role, depth=0):
    """The first accessible of role under accessible, depth first."""
    if accessible is None or depth > 12:
        return None
    if accessible.getRole() == role:
        return accessible
    for index in range(accessible.childCount):
        found = find(accessible.getChildAtIndex(index), role, depth + 1)
        if found is not None:
            return found
    return None


def find_frame(pid):
    deadline = time.time() + 15
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    frame = find(app, pyatspi.ROLE_FRAME)
                    if frame is not None:
                        return frame
            except Exception:  # an application that went away while we asked
                continue
        time.sleep(0.2)
    fail(f"no frame of process {pid} on the accessibility bus")


def run_keys(steps, events, settle_seconds):
    """Presses each xdotool step in turn from a GLib main loop that collects events meanwhile."""
    loop = GLib.MainLoop()
    pending = list(steps)

    def next_step():
        if not pending:
            GLib.timeout_add(int(settle_seconds * 1000), loop.quit)
            return False
        subprocess.run(["xdotool"] + pending.pop(0), check=True)
        return True

    GLib.timeout_add(300, next_step)
    loop.run()


def click_into(box):
    """Clicking into the box gives it the keyboard; Ctrl+Home puts the caret at the start."""
    x, y, width, height = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height - 10), "click", "1"], check=True)
    subprocess.run(["xdotool", "key", "ctrl+Home"], check=True)
    time.sleep(0.5)


EVENT_KINDS = ["object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved",
               "object:text-selection-changed"]


def events_of(steps, settle_seconds):
    """The box's events while the xdotool steps are pressed: (type, detail1, detail2, any_data)."""
    events = []

    def record(event):
        if event.source is None or event.source.getRole() != pyatspi.ROLE_TEXT:
            return
        events.append((event.type, event.detail1, event.detail2, event.any_data))

    pyatspi.Registry.registerEventListener(record, *EVENT_KINDS)
    run_keys(steps, events, settle_seconds)
    pyatspi.Registry.deregisterEventListener(record, *EVENT_KINDS)
    for event in events:
        shown = event if not isinstance(event[3], str) or len(event[3]) < 80 else event[:3] + (f"{len(event[3])} characters",)
        log(f"event {shown}")
    return events


def check_lines_at_their_end(text, whole):
    """At a line break's offset (where End leaves the caret) the line is the one the break ends."""
    first_break = whole.index("\n")
    line, start, end = text.getTextAtOffset(first_break, pyatspi.TEXT_BOUNDARY_LINE_START)
    expect("the line at the first line break", (whole[:first_break + 1], 0, first_break + 1), (line, start, end))


def check_gb18030(box, text):
    """Offsets count a character beyond the BMP once; a large deletion is told as its text."""
    whole = text.getText(0, -1)
    expect("the first characters", "A\U00020000B\n", whole[:4])
    expect("the character count", len(whole), text.characterCount)
    check_lines_at_their_end(text, whole)
    click_into(box)
    events = events_of([["key", "Right"], ["key", "Right"], ["type", "z"]], 1.5)
    carets = [e[1] for e in events if e[0] == "object:text-caret-moved"]
    expect("caret moves over A and U+20000 (offset)", [1, 2, 3], carets)
    expect("the insertion after U+20000", [(2, "z")],
           [(e[1], e[3]) for e in events if e[0] == "object:text-changed:insert"])
    expect("the caret offset", 3, text.caretOffset)
    before = text.getText(0, -1)
    events = events_of([["key", "ctrl+a"], ["key", "Delete"]], 2.0)
    deletes = [(e[1], e[3]) for e in events if e[0] == "object:text-changed:delete"]
    expect("the deletion of everything: one event at 0", [0], [d[0] for d in deletes])
    if deletes[0][1] != before:
        fail(f"the deletion told {len(deletes[0][1])} characters, not the {len(before)} removed")
    log(f"ok: the deletion told the {len(before)} characters removed")
    expect("the character count after", 0, text.characterCount)


def main():
    pid = int(sys.argv[1])
    mode = sys.argv[2] if len(sys.argv) > 2 else "sample"
    frame = find_frame(pid)
    expect("the window's role", "frame", frame.getRoleName())
    expect("the window's name", "Form1", frame.name)
    box = find(frame, pyatspi.ROLE_TEXT)
    if box is None:
        fail("no text box under the window")
    text = box.queryText()
    log(f"the box holds {text.characterCount} characters")
    if mode == "gb18030":
        check_gb18030(box, text)
        log("all checks passed")
        return
    whole = text.getText(0, -1)
    check_lines_at_their_end(text, whole)

    # Words end at line breaks: none of the words around the first lines holds one.
    for offset in range(0, min(len(whole), 60)):
        word, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)
        if "\n" in word and len(word) > 1:
            fail(f"the word at {offset} runs across a line break: {start}-{end} {word!r}")
    word, start, end = text.getTextAtOffset(22, pyatspi.TEXT_BOUNDARY_WORD_START)
    log(f"the word at 22 is {start}-{end} {word!r}")
    line_end = whole.index("\n", 22) if "\n" in whole[22:] else len(whole)
    if not (start <= 22 < end <= line_end):
        fail(f"the word at 22 ({start}-{end}) is not within its line (ends at {line_end})")

    click_into(box)
    first = whole[0]
    events = events_of([["type", "--delay", "50", "ab"], ["key", "shift+Right"], ["key", "BackSpace"]], 1.5)

    def of(kind):
        return [event for event in events if event[0] == kind]

    inserts = of("object:text-changed:insert")
    deletes = of("object:text-changed:delete")
    carets = of("object:text-caret-moved")
    selections = of("object:text-selection-changed")
    expect("insertions (offset, text)", [(0, "a"), (1, "b")], [(e[1], e[3]) for e in inserts])
    expect("removals (offset, text)", [(2, first)], [(e[1], e[3]) for e in deletes])
    expect("caret moves (offset)", [1, 2, 3, 2], [e[1] for e in carets])
    expect("selection changes", 2, len(selections))
    if len(events) < 9:
        fail(f"{len(events)} events, fewer than 9")
    expect("the text after the keys", "ab" + whole[1:], text.getText(0, -1))

    # The context menu is in the tree while it is open, with its items.
    subprocess.run(["xdotool", "key", "Menu"], check=True)
    menu = None
    deadline = time.time() + 5
    while menu is None and time.time() < deadline:
        time.sleep(0.2)
        for index in range(box.childCount):
            child = box.getChildAtIndex(index)
            if child is not None and child.getRole() in (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU):
                menu = child
    if menu is None:
        fail("the open context menu is not among the box's children")
    items = [menu.getChildAtIndex(i).name for i in range(menu.childCount)]
    log(f"menu items {items}")
    for name in ("Undo", "Cut", "Copy", "Paste", "Select All"):
        if name not in items:
            fail(f"the menu has no item {name!r}: {items}")
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    log("all checks passed")


main()

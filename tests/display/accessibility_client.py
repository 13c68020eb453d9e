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


def main():
    pid = int(sys.argv[1])
    frame = find_frame(pid)
    expect("the window's role", "frame", frame.getRoleName())
    expect("the window's name", "Form1", frame.name)
    box = find(frame, pyatspi.ROLE_TEXT)
    if box is None:
        fail("no text box under the window")
    text = box.queryText()
    whole = text.getText(0, -1)
    log(f"the box holds {text.characterCount} characters")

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

    # Clicking into the box gives it the keyboard; Ctrl+Home puts the caret at the start.
    x, y, width, height = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height - 10), "click", "1"], check=True)
    subprocess.run(["xdotool", "key", "ctrl+Home"], check=True)
    time.sleep(0.5)

    events = []

    def record(event):
        if event.source is None or event.source.getRole() != pyatspi.ROLE_TEXT:
            return
        events.append((event.type, event.detail1, event.detail2, event.any_data))

    kinds = ["object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved",
             "object:text-selection-changed"]
    pyatspi.Registry.registerEventListener(record, *kinds)
    first = whole[0]
    run_keys([["type", "--delay", "50", "ab"], ["key", "shift+Right"], ["key", "BackSpace"]], events, 1.5)
    pyatspi.Registry.deregisterEventListener(record, *kinds)
    for event in events:
        log(f"event {event}")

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

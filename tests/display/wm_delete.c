/* wm_delete: asks an X window to close by sending it WM_DELETE_WINDOW, as a window manager's close button does. */
/*
 * Usage: wm_delete <window-id>   (decimal, or hexadecimal with 0x as xwininfo prints it)
 *
 * Contract: exits 0 once the client message has been delivered to the X server without error.
 * Exits 1 when the window does not exist, does not list WM_DELETE_WINDOW in its WM_PROTOCOLS
 * (a window manager would then kill the client instead, which is not a clean close), or the
 * display cannot be opened; exits 2 on bad usage. Each failure prints one line to stderr.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

static int x_error_code;

/* Records the error instead of letting Xlib abort, so the failure is reported with our own message. */
static int on_x_error(Display *display, XErrorEvent *event)
{
    (void)display;
    x_error_code = event->error_code;
    return 0;
}

static int parse_window(const char *text, Window *out)
{
    char *end = NULL;
    errno = 0;
    unsigned long value = strtoul(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value == 0)
        return 0;
    *out = (Window)value;
    return 1;
}

/* True when the window lists WM_DELETE_WINDOW among its WM_PROTOCOLS. */
static int takes_delete_window(Display *display, Window window, Atom delete_window)
{
    Atom *protocols = NULL;
    int count = 0;
    int found = 0;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            if (protocols[i] == delete_window)
                found = 1;
        XFree(protocols);
    }
    return found;
}

int main(int argc, char **argv)
{
    Window window;
    if (argc != 2 || !parse_window(argv[1], &window)) {
        fprintf(stderr, "usage: wm_delete <window-id>\n");
        return 2;
    }

    Display *display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "wm_delete: cannot open display '%s'\n", XDisplayName(NULL));
        return 1;
    }
    XSetErrorHandler(on_x_error);

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || x_error_code != 0) {
        fprintf(stderr, "wm_delete: no window 0x%lx on this display\n", (unsigned long)window);
        XCloseDisplay(display);
        return 1;
    }

    Atom wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (!takes_delete_window(display, window, wm_delete_window)) {
        fprintf(stderr, "wm_delete: window 0x%lx does not take WM_DELETE_WINDOW in WM_PROTOCOLS\n",
                (unsigned long)window);
        XCloseDisplay(display);
        return 1;
    }

    /* ICCCM 4.2.8.1: a ClientMessage of type WM_PROTOCOLS, format 32, the protocol atom in
       data.l[0] and a timestamp in data.l[1], sent to the client window with an empty event mask. */
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wm_protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)wm_delete_window;
    event.xclient.data.l[1] = CurrentTime;

    Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    /* XSync makes any BadWindow from the send arrive before we decide the exit status. */
    XSync(display, False);
    if (!sent || x_error_code != 0) {
        fprintf(stderr, "wm_delete: sending WM_DELETE_WINDOW to 0x%lx failed (X error %d)\n",
                (unsigned long)window, x_error_code);
        XCloseDisplay(display);
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}

/* x_destroy: destroys another client's X window, as a misbehaving program or a tool could. */
/*
 * Usage: x_destroy <window-id>   (decimal, or hexadecimal with 0x as xwininfo prints it)
 *
 * Contract: exits 0 once the X server has destroyed the window; exits 1 when the window does not
 * exist or the display cannot be opened, 2 on bad usage. Each failure prints one line to stderr.
 */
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

int main(int argc, char **argv)
{
    char *end = NULL;
    errno = 0;
    const unsigned long value = argc == 2 ? strtoul(argv[1], &end, 0) : 0;
    if (argc != 2 || errno != 0 || end == argv[1] || *end != '\0' || value == 0) {
        fprintf(stderr, "usage: x_destroy <window-id>\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "x_destroy: cannot open display '%s'\n", XDisplayName(NULL));
        return 1;
    }
    XSetErrorHandler(on_x_error);
    XDestroyWindow(display, (Window)value);
    XSync(display, False); /* the BadWindow of a missing window arrives before the status is decided */
    XCloseDisplay(display);
    if (x_error_code != 0) {
        fprintf(stderr, "x_destroy: destroying window 0x%lx failed (X error %d)\n", value, x_error_code);
        return 1;
    }
    return 0;
}

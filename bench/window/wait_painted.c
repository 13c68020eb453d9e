/* wait_painted: starts a program and times, from its start, the mapping of its window and the painting of its text. */
/*
 * Usage: wait_painted [options] -- PROGRAM [ARGUMENT...]
 *   -C DIR       start PROGRAM in DIR (default: the current folder)
 *   -n NAME      the top-level window to wait for: the first whose name holds NAME (default Form1)
 *   -r X,Y,W,H   the region of that window to watch (default 59,35,371,227: the text box at 56,32
 *                377x233 without its 2-pixel sunken border and 1-pixel document margin)
 *   -b           the region stays blank (an empty file): painted once it is white, with no ink
 *   -s MS        how long to let the program settle after the paint before its peak memory is
 *                read (default 300)
 *   -t SECONDS   give up after this long (default 60)
 *   -o FILE      the program's standard output and error (default /dev/null)
 *   -d FILE      write the region as a PPM image when it is judged painted (for checking the judge)
 *   -k           leave the program running; otherwise it is closed with WM_DELETE_WINDOW
 *   -x           end the program with SIGTERM instead (another editor, which may ask to save)
 *   -i           judge by ink alone (another editor's window): the region is mostly light and
 *                has ink; the form's patch is not looked at
 *   -a ACTION    once painted and settled, act as a user and time the program's answer:
 *                type:N   Ctrl+Home, then N times the key x, each timed from the key to the
 *                         region changed, the next key sent once the program is idle again
 *                         (under 1 ms of processor time used or waited for on a run queue in
 *                         50 ms: a busy machine does not make a busy program look idle). The
 *                         first key is reported apart (first_key_ms, first_key_cpu_ms); of the
 *                         others key_ms is the
 *                         median, key_max_ms the slowest, key_cpu_ms the median of the program's
 *                         processor time from the key to idle again (N >= 2 for these)
 *                typeend:N  the same after Ctrl+End, Up, Home: the keys at the start of the
 *                         text's last line that holds any (a lone typed character at the very
 *                         end would change too few pixels to be seen)
 *                copyall  Ctrl+A, timed to the selection painted (select_ms), with the program's
 *                         processor time until idle again (select_cpu_ms) and its VmHWM then
 *                         (select_hwm_kb), then Ctrl+C, timed to the program owning the
 *                         CLIPBOARD selection (copy_ms, copy_cpu_ms), and its VmHWM once idle
 *                         (copy_hwm_kb). VmHWM is set back to VmRSS (rss_before_kb) just before
 *                         Ctrl+A (peak_reset=1; the load's peak: hwm_loaded_kb), so those peaks,
 *                         and hwm_kb, count from Ctrl+A
 *                wholetext  edits of the whole text, each timed from its key to the program idle
 *                         again, wall (_ms) and the program's processor time (_cpu_ms): Ctrl+A then
 *                         Delete (delete), Ctrl+Z (undo), Ctrl+Y (redo); then Ctrl+Z, Ctrl+A, Ctrl+C
 *                         and Delete untimed, and Ctrl+V: the whole text pasted into the empty box
 *                         (paste). The peak memory (VmHWM) is set back to the resident size
 *                         before Ctrl+A Delete (hwm_before_kb; the load's peak: hwm_loaded_kb)
 *                         and read after Ctrl+Z (hwm_undo_kb)
 *                typerun:N  Ctrl+End, then the key x N times in one run (N up to 100000), the
 *                         program left to go idle; then Ctrl+Z and Ctrl+Y three times each, each
 *                         timed to idle: runundo_ms, runundo_cpu_ms, runredo_ms and
 *                         runredo_cpu_ms are the medians, runundo_max_cpu_ms and
 *                         runredo_max_cpu_ms the slowest
 *                paste    Ctrl+End, then Ctrl+V timed to idle (paste_ms, paste_cpu_ms), the peak
 *                         memory set back before it (hwm_before_kb): what another program holds in the
 *                         CLIPBOARD, pasted at the text's end
 *                Keys go in through the XTEST extension, to the window given the input focus.
 *
 * Prints one line on stdout:
 *   pid=P mapped_ms=M painted_ms=T cpu_ms=C hwm_kb=H rss_kb=R anon_kb=A font_kb=F status=S
 * mapped_ms and painted_ms count from just before the program is spawned (CLOCK_MONOTONIC), so
 * they hold the whole start: exec, dynamic linking, the toolkit's start, loading, layout, paint.
 * cpu_ms is the processor time all the program's threads had used when the paint was seen (it
 * tells waiting for a busy processor apart from work). hwm_kb and rss_kb are VmHWM and VmRSS after
 * the settling time (after the action, with -a: so hwm_kb holds the action's peak too); anon_kb
 * is the part of rss_kb not backed by files (RssAnon: the heap, the toolkit's caches) and font_kb
 * the resident pages of mapped font files and fontconfig's caches, from /proc/PID/smaps. status is
 * the program's exit status once closed, "running" with -k, "terminated" with -x.
 *
 * "Painted" means the toolkit has drawn the window: a patch of the form's own background (at
 * 4,4, 16x16) is one uniform colour that is not the box's white (an unpainted window shows the
 * root's black-and-white weave, or nothing but one colour), and the region is mostly the box's
 * white with ink in it: at least 64 pixels clearly darker than white, in at least 8 columns, so
 * that the one-pixel caret alone does not count. With -b, the region must be white but for the
 * caret (97% of it white, under 64 ink pixels) instead. With -i, the region must be 40% light
 * (each channel at least 200: a window not yet drawn is black) with the same ink.
 *
 * "Changed", for the actions, is at least 100 pixels of the region different from before the
 * key: a typed character shifts the rest of its line, a selection recolours the box, while the
 * caret's blink changes one column of a line's height.
 *
 * The window is found from MapNotify events on the root (no window manager: top-levels are the
 * root's children), its name checked on each event and every 2 ms after; the region is read with
 * XGetImage every 2 ms once the window is mapped.
 *
 * Exit status: 0 when timed; 1 when the program exited first, the time ran out or X failed; 2 on
 * bad usage. Failures print one line on stderr. The program is killed when it cannot be closed
 * (within the -t time, at least 10 s).
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { kPollMs = 2, kChangedPixels = 100, kMaxKeys = 64, kMaxRunKeys = 100000, kRunSteps = 3 };

struct options {
    const char *folder;
    const char *name;
    int x, y, width, height;
    int blank;
    int settle_ms;
    int timeout_s;
    const char *output;
    const char *dump;
    int keep;
    int terminate;
    int ink_only;
    int keys;      /* -a type:N or typeend:N */
    int at_end;    /* -a typeend:N */
    int copy_all;  /* -a copyall */
    int whole_text; /* -a wholetext */
    int run_keys;   /* -a typerun:N */
    int paste;      /* -a paste */
    char **program;
};

static int64_t now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static double ms_since(int64_t start) { return (double)(now_ns() - start) / 1e6; }

static void sleep_ms(int ms)
{
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

static int usage(void)
{
    fprintf(stderr, "usage: wait_painted [-C DIR] [-n NAME] [-r X,Y,W,H] [-b] [-s MS] [-t SECONDS] "
                    "[-o FILE] [-d FILE] [-k] [-x] [-i] [-a type:N|typeend:N|copyall|wholetext|typerun:N|paste] -- PROGRAM [ARGUMENT...]\n");
    return 2;
}

/* Fills options from the command line; 0 on bad usage. */
static int parse_options(int argc, char **argv, struct options *o)
{
    *o = (struct options){".", "Form1", 59, 35, 371, 227, 0, 300, 60, "/dev/null", NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL};
    int c;
    while ((c = getopt(argc, argv, "+C:n:r:bs:t:o:d:kxia:")) != -1) {
        switch (c) {
        case 'C': o->folder = optarg; break;
        case 'n': o->name = optarg; break;
        case 'r':
            if (sscanf(optarg, "%d,%d,%d,%d", &o->x, &o->y, &o->width, &o->height) != 4 || o->width <= 0 ||
                o->height <= 0)
                return 0;
            break;
        case 'b': o->blank = 1; break;
        case 's': o->settle_ms = atoi(optarg); break;
        case 't': o->timeout_s = atoi(optarg); break;
        case 'o': o->output = optarg; break;
        case 'd': o->dump = optarg; break;
        case 'k': o->keep = 1; break;
        case 'x': o->terminate = 1; break;
        case 'i': o->ink_only = 1; break;
        case 'a':
            if (strcmp(optarg, "copyall") == 0)
                o->copy_all = 1;
            else if (strcmp(optarg, "wholetext") == 0)
                o->whole_text = 1;
            else if (strcmp(optarg, "paste") == 0)
                o->paste = 1;
            else if (sscanf(optarg, "typerun:%d", &o->run_keys) == 1) {
                if (o->run_keys <= 0 || o->run_keys > kMaxRunKeys)
                    return 0;
            }
            else if (sscanf(optarg, "typeend:%d", &o->keys) == 1)
                o->at_end = 1;
            else if (sscanf(optarg, "type:%d", &o->keys) != 1)
                return 0;
            if (!o->copy_all && !o->whole_text && !o->paste && !o->run_keys && (o->keys <= 0 || o->keys > kMaxKeys))
                return 0;
            break;
        default: return 0;
        }
    }
    if (optind >= argc || o->timeout_s <= 0 || o->settle_ms < 0)
        return 0;
    o->program = argv + optind;
    return 1;
}

/* Starts the program in the folder with its output in the given file; the pid, or -1. */
static pid_t spawn_program(const struct options *o)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, o->folder);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, o->output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, o->program[0], &actions, NULL, o->program, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fprintf(stderr, "wait_painted: cannot start %s: %s\n", o->program[0], strerror(error));
        return -1;
    }
    return pid;
}

/* True while the program has not exited; reaps it (and stores its status) once it has. */
static int still_running(pid_t pid, int *status)
{
    return waitpid(pid, status, WNOHANG) == 0;
}

/* The first (processor time, ns) or first two (with the time waited on a run queue) fields of
   each thread's schedstat, summed over all threads of pid; -1 when pid is gone. */
static int64_t sum_schedstat(pid_t pid, int with_run_delay)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR *tasks = opendir(path);
    if (!tasks)
        return -1;
    int64_t total = 0;
    for (struct dirent *entry; (entry = readdir(tasks)) != NULL;) {
        if (entry->d_name[0] == '.')
            continue;
        char file[sizeof path + sizeof entry->d_name + 16];
        snprintf(file, sizeof file, "%s/%s/schedstat", path, entry->d_name);
        FILE *stat = fopen(file, "r");
        long long ns = 0, waited = 0;
        const int read = stat ? fscanf(stat, "%lld %lld", &ns, &waited) : 0;
        if (read >= 1)
            total += ns;
        if (read == 2 && with_run_delay)
            total += waited;
        if (stat)
            fclose(stat);
    }
    closedir(tasks);
    return total;
}

/* Processor time (ns) used so far by all threads of pid. */
static int64_t cpu_ns(pid_t pid) { return sum_schedstat(pid, 0); }

/* Processor time (ns) all threads of pid used or waited for on a run queue: time it wanted, of
   which a busy machine may have given it little. */
static int64_t wanted_ns(pid_t pid) { return sum_schedstat(pid, 1); }

/* A "VmXXX:" figure of /proc/PID/status in kB, or -1. */
static long status_kb(pid_t pid, const char *field)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *status = fopen(path, "r");
    if (!status)
        return -1;
    long value = -1;
    const size_t length = strlen(field);
    while (fgets(line, sizeof line, status))
        if (strncmp(line, field, length) == 0 && line[length] == ':')
            value = strtol(line + length + 1, NULL, 10);
    fclose(status);
    return value;
}

/* True when a mapping's path is a font file or fontconfig's cache. */
static int is_font_path(const char *path)
{
    static const char *const kinds[] = {".ttf", ".ttc", ".otf", ".otc", ".pfb", ".pcf", ".pcf.gz", "fontconfig/"};
    for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i) {
        const char *found = strcasestr(path, kinds[i]);
        if (found && (kinds[i][strlen(kinds[i]) - 1] == '/' || found[strlen(kinds[i])] == '\0'))
            return 1;
    }
    return 0;
}

/* The resident kB of the mappings of font files and fontconfig's caches (see is_font_path), or -1. */
static long font_kb(pid_t pid)
{
    char path[64], line[4096];
    snprintf(path, sizeof path, "/proc/%d/smaps", (int)pid);
    FILE *maps = fopen(path, "r");
    if (!maps)
        return -1;
    long total = 0;
    int in_font = 0;
    while (fgets(line, sizeof line, maps)) {
        long kb;
        if (sscanf(line, "Rss: %ld kB", &kb) == 1) {
            total += in_font ? kb : 0;
        } else if (strchr(line, '-') && line[0] != ' ' && strchr(line, ' ')) {
            /* a mapping's header: address range, permissions, offset, device, inode, path */
            line[strcspn(line, "\n")] = '\0';
            const char *name = strchr(line, '/');
            in_font = name && is_font_path(name);
        }
    }
    fclose(maps);
    return total;
}

static int x_error_seen;

/* The window can vanish between finding and reading it; such errors are noted, not fatal. */
static int note_x_error(Display *display, XErrorEvent *event)
{
    (void)display;
    (void)event;
    x_error_seen = 1;
    return 0;
}

/* True when window is viewable and its name holds name. */
static int is_wanted(Display *display, Window window, const char *name)
{
    XWindowAttributes attributes;
    x_error_seen = 0;
    if (!XGetWindowAttributes(display, window, &attributes) || x_error_seen || attributes.map_state != IsViewable)
        return 0;
    char *title = NULL;
    int wanted = 0;
    if (XFetchName(display, window, &title) && title) {
        wanted = strstr(title, name) != NULL;
        XFree(title);
    }
    return wanted && !x_error_seen;
}

/* The windows mapped so far, to look at again while their names may still be coming. */
struct mapped_list {
    Window windows[64];
    int count;
};

/* Takes the pending MapNotify events of the root's children; returns the wanted one, or None. */
static Window take_map_events(Display *display, struct mapped_list *mapped, const char *name)
{
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && mapped->count < 64)
            mapped->windows[mapped->count++] = event.xmap.window;
    }
    for (int i = 0; i < mapped->count; ++i)
        if (is_wanted(display, mapped->windows[i], name))
            return mapped->windows[i];
    return None;
}

/* Waits for the window (mapped_ms set) while the program runs; None on failure. */
static Window wait_mapped(Display *display, pid_t pid, const struct options *o, int64_t start, double *mapped_ms,
                          int *status)
{
    struct mapped_list mapped = {{0}, 0};
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    const int64_t deadline = start + (int64_t)o->timeout_s * 1000000000;
    for (;;) {
        const Window window = take_map_events(display, &mapped, o->name);
        if (window != None) {
            *mapped_ms = ms_since(start);
            return window;
        }
        if (!still_running(pid, status)) {
            fprintf(stderr, "wait_painted: the program exited before a window named %s was mapped\n", o->name);
            return None;
        }
        if (now_ns() > deadline) {
            fprintf(stderr, "wait_painted: no window named %s within %d s\n", o->name, o->timeout_s);
            return None;
        }
        poll(&connection, 1, kPollMs);
    }
}

static void pixel_rgb(XImage *image, int x, int y, int *r, int *g, int *b)
{
    const unsigned long pixel = XGetPixel(image, x, y);
    *r = (int)((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
    *g = (int)((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
    *b = (int)((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
}

/* True when the form's background patch is one colour, and not white: the toolkit has drawn it. */
static int form_is_drawn(Display *display, Window window)
{
    x_error_seen = 0;
    XImage *patch = XGetImage(display, window, 4, 4, 16, 16, AllPlanes, ZPixmap);
    if (!patch || x_error_seen) {
        if (patch)
            XDestroyImage(patch);
        return 0;
    }
    const unsigned long first = XGetPixel(patch, 0, 0);
    int uniform = 1;
    for (int y = 0; y < 16 && uniform; ++y)
        for (int x = 0; x < 16 && uniform; ++x)
            uniform = XGetPixel(patch, x, y) == first;
    int r, g, b;
    pixel_rgb(patch, 0, 0, &r, &g, &b);
    XDestroyImage(patch);
    return uniform && !(r == 255 && g == 255 && b == 255);
}

/* Writes image as a binary PPM. */
static void dump_ppm(XImage *image, const char *path)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return;
    fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            int r, g, b;
            pixel_rgb(image, x, y, &r, &g, &b);
            fputc(r, file), fputc(g, file), fputc(b, file);
        }
    fclose(file);
}

/* The region of the window as an image, or NULL while it cannot be read. */
static XImage *read_region(Display *display, Window window, const struct options *o)
{
    x_error_seen = 0;
    XImage *image = XGetImage(display, window, o->x, o->y, (unsigned)o->width, (unsigned)o->height, AllPlanes, ZPixmap);
    if (image && x_error_seen) {
        XDestroyImage(image);
        return NULL;
    }
    return image;
}

/* Judges the region: painted as the options expect (see the top of this file). */
static int region_is_painted(Display *display, Window window, const struct options *o)
{
    XImage *image = read_region(display, window, o);
    if (!image)
        return 0;
    long white = 0, light = 0, ink = 0, inked_columns = 0;
    for (int x = 0; x < image->width; ++x) {
        int column_has_ink = 0;
        for (int y = 0; y < image->height; ++y) {
            int r, g, b;
            pixel_rgb(image, x, y, &r, &g, &b);
            white += r >= 250 && g >= 250 && b >= 250;
            light += r >= 200 && g >= 200 && b >= 200;
            if (r + g + b < 3 * 160) {  /* blue, red, green and black text, not light edges */
                ++ink;
                column_has_ink = 1;
            }
        }
        inked_columns += column_has_ink;
    }
    const long pixels = (long)image->width * image->height;
    const int inked = ink >= 64 && inked_columns >= 8;
    int painted;
    if (o->blank)
        painted = white * 100 >= pixels * 97 && ink < 64;
    else if (o->ink_only)
        painted = light * 10 >= pixels * 4 && inked;
    else
        painted = white * 10 >= pixels * 4 && inked;
    if (painted && o->dump)
        dump_ppm(image, o->dump);
    XDestroyImage(image);
    return painted;
}

/* Waits until the window is painted (painted_ms, cpu_ms set); 0 on failure. */
static int wait_painted(Display *display, Window window, pid_t pid, const struct options *o, int64_t start,
                        double *painted_ms, double *cpu_ms, int *status)
{
    const int64_t deadline = start + (int64_t)o->timeout_s * 1000000000;
    for (;;) {
        if ((o->ink_only || form_is_drawn(display, window)) && region_is_painted(display, window, o)) {
            *painted_ms = ms_since(start);
            *cpu_ms = (double)cpu_ns(pid) / 1e6;
            return 1;
        }
        if (!still_running(pid, status)) {
            fprintf(stderr, "wait_painted: the program exited before its window was painted\n");
            return 0;
        }
        if (now_ns() > deadline) {
            fprintf(stderr, "wait_painted: the window was not painted within %d s\n", o->timeout_s);
            return 0;
        }
        sleep_ms(kPollMs);
    }
}

/* Gives the window the keyboard focus, as a window manager does for the window clicked. */
static void focus_window(Display *display, Window window)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    sleep_ms(100);
}

/* Presses and releases the key of keysym, with Control held when control is set. */
static void press_key(Display *display, KeySym keysym, int control)
{
    const KeyCode control_key = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode key = XKeysymToKeycode(display, keysym);
    if (control)
        XTestFakeKeyEvent(display, control_key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(display, control_key, False, CurrentTime);
    XFlush(display);
}

/* How many pixels differ between two images of the same region. */
static long changed_pixels(XImage *before, XImage *after)
{
    long changed = 0;
    for (int y = 0; y < before->height; ++y)
        for (int x = 0; x < before->width; ++x)
            changed += XGetPixel(before, x, y) != XGetPixel(after, x, y);
    return changed;
}

/* Waits until the region has changed from before; ms since from, or -1 when the program exited or
   the time ran out. */
static double wait_changed(Display *display, Window window, const struct options *o, XImage *before, pid_t pid,
                           int64_t from)
{
    const int64_t deadline = from + (int64_t)o->timeout_s * 1000000000;
    int status;
    while (now_ns() < deadline && still_running(pid, &status)) {
        XImage *now = read_region(display, window, o);
        const long changed = now ? changed_pixels(before, now) : 0;
        if (now)
            XDestroyImage(now);
        if (changed >= kChangedPixels)
            return ms_since(from);
        sleep_ms(kPollMs);
    }
    return -1;
}

/* Presses a key and times the region's change; -1 on failure. */
static double time_key(Display *display, Window window, const struct options *o, pid_t pid, KeySym keysym, int control)
{
    XImage *before = read_region(display, window, o);
    if (!before)
        return -1;
    const int64_t from = now_ns();
    press_key(display, keysym, control);
    const double ms = wait_changed(display, window, o, before, pid, from);
    XDestroyImage(before);
    return ms;
}

static int compare_doubles(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median_of(double *values, int count)
{
    qsort(values, (size_t)count, sizeof values[0], compare_doubles);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

/* Waits until the program has gone idle: under 1 ms of processor time used or waited for on a run
   queue in 50 ms (a caret's blink costs far less; counting the wait keeps a program that a busy
   machine holds off the processor from passing for idle), and at least min_ms after from; gives
   up at the time limit. */
static void wait_idle(pid_t pid, const struct options *o, int64_t from, int min_ms)
{
    const int64_t deadline = from + (int64_t)o->timeout_s * 1000000000;
    int64_t before = wanted_ns(pid);
    int status;
    while (now_ns() < deadline && still_running(pid, &status)) {
        sleep_ms(50);
        const int64_t now = wanted_ns(pid);
        if (now - before < 1000000 && ms_since(from) >= min_ms)
            return;
        before = now;
    }
}

/* Ctrl+Home (Ctrl+End, Up, Home with typeend), then the key x o->keys times, each after the program has
   gone idle. The first key (it may move what the text keeps in order to edit there) is reported
   apart: first_key_ms, and first_key_cpu_ms, the program's processor time from the key until it
   was idle again; of the others key_ms and key_cpu_ms are the medians, key_max_ms the slowest. */
static int act_typing(Display *display, Window window, const struct options *o, pid_t pid, char *fields, size_t size)
{
    double times[kMaxKeys], cpu[kMaxKeys];
    press_key(display, o->at_end ? XK_End : XK_Home, 1);
    if (o->at_end) {
        press_key(display, XK_Up, 0);
        press_key(display, XK_Home, 0);
    }
    wait_idle(pid, o, now_ns(), 300);
    for (int i = 0; i < o->keys; ++i) {
        const int64_t cpu_before = cpu_ns(pid), from = now_ns();
        times[i] = time_key(display, window, o, pid, XK_x, 0);
        if (times[i] < 0) {
            fprintf(stderr, "wait_painted: key %d was not painted within %d s\n", i + 1, o->timeout_s);
            return 0;
        }
        wait_idle(pid, o, from, 150);  /* the program settles, as between a typist's keys */
        cpu[i] = (double)(cpu_ns(pid) - cpu_before) / 1e6;
    }
    const int rest = o->keys > 1 ? o->keys - 1 : 1, first = o->keys > 1;
    double slowest = 0;
    for (int i = first; i < o->keys; ++i)
        slowest = times[i] > slowest ? times[i] : slowest;
    const double first_ms = times[0], first_cpu = cpu[0];
    snprintf(fields, size, "first_key_ms=%.1f first_key_cpu_ms=%.2f key_ms=%.1f key_max_ms=%.1f key_cpu_ms=%.2f ",
             first_ms, first_cpu, median_of(times + first, rest), slowest, median_of(cpu + first, rest));
    return 1;
}

/* Waits until the CLIPBOARD selection has an owner other than before; ms since from, or -1. */
static double wait_clipboard_owner(Display *display, Window before, const struct options *o, pid_t pid, int64_t from)
{
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const int64_t deadline = from + (int64_t)o->timeout_s * 1000000000;
    int status;
    while (now_ns() < deadline && still_running(pid, &status)) {
        const Window owner = XGetSelectionOwner(display, clipboard);
        if (owner != None && owner != before)
            return ms_since(from);
        sleep_ms(kPollMs);
    }
    return -1;
}

/* Sets the process's peak resident size (VmHWM) back to its present size, so that the peak read
   later is that of what happened since; 0 when the kernel does not allow it. */
static int reset_peak(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/clear_refs", (int)pid);
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int done = write(fd, "5", 1) == 1;
    close(fd);
    return done;
}

/* Writes the peak so far (hwm_loaded_kb), sets the peak back to the resident size (peak_reset=1
   when the kernel allowed it) and writes the peak from there (hwm_before_kb: the resident size once
   set back), so that a later VmHWM less hwm_before_kb is what the edits after cost, whatever the
   load's own peak was. */
static void write_peak_start(pid_t pid, char *fields, size_t size)
{
    const long hwm_loaded_kb = status_kb(pid, "VmHWM");
    const int peak_reset = reset_peak(pid);
    snprintf(fields, size, "hwm_loaded_kb=%ld peak_reset=%d hwm_before_kb=%ld ", hwm_loaded_kb, peak_reset,
             status_kb(pid, "VmHWM"));
}

/* Ctrl+A timed to the selection painted and its processor time and peak memory taken once the
   program is idle again, then Ctrl+C timed to the clipboard owned and its peak memory taken once
   the program is idle again. The peak is set back to the resident size just before Ctrl+A
   (peak_reset=1 when the kernel allowed it), so that select_hwm_kb and copy_hwm_kb, less
   rss_before_kb, are what the selection and the copy cost; hwm_loaded_kb is the peak before that
   (the load's). Writes those, select_ms, select_cpu_ms, copy_ms and copy_cpu_ms (the program's
   processor time until it owned the clipboard) into fields. */
static int act_copy_all(Display *display, Window window, const struct options *o, pid_t pid, char *fields, size_t size)
{
    const long hwm_loaded_kb = status_kb(pid, "VmHWM"), rss_before_kb = status_kb(pid, "VmRSS");
    const int peak_reset = reset_peak(pid);
    const int64_t select_cpu_before = cpu_ns(pid), select_from = now_ns();
    const double select_ms = time_key(display, window, o, pid, XK_a, 1);
    if (select_ms < 0) {
        fprintf(stderr, "wait_painted: Ctrl+A was not painted within %d s\n", o->timeout_s);
        return 0;
    }
    wait_idle(pid, o, select_from, 300);
    const double select_cpu_ms = (double)(cpu_ns(pid) - select_cpu_before) / 1e6;
    const long select_hwm_kb = status_kb(pid, "VmHWM");
    const Window before = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    const int64_t cpu_before = cpu_ns(pid), from = now_ns();
    press_key(display, XK_c, 1);
    const double copy_ms = wait_clipboard_owner(display, before, o, pid, from);
    if (copy_ms < 0) {
        fprintf(stderr, "wait_painted: Ctrl+C did not take the clipboard within %d s\n", o->timeout_s);
        return 0;
    }
    const double copy_cpu_ms = (double)(cpu_ns(pid) - cpu_before) / 1e6;
    wait_idle(pid, o, from, 300);
    snprintf(fields, size,
             "hwm_loaded_kb=%ld rss_before_kb=%ld peak_reset=%d select_ms=%.1f select_cpu_ms=%.1f select_hwm_kb=%ld "
             "copy_ms=%.1f copy_cpu_ms=%.1f copy_hwm_kb=%ld ",
             hwm_loaded_kb, rss_before_kb, peak_reset, select_ms, select_cpu_ms, select_hwm_kb, copy_ms, copy_cpu_ms,
             status_kb(pid, "VmHWM"));
    return 1;
}

/* Presses a key (with Control when control is set) and waits until the program is idle again;
   writes NAME_ms (wall) and NAME_cpu_ms (the program's processor time) after fields' end. */
static void time_to_idle(Display *display, const struct options *o, pid_t pid, KeySym keysym, int control,
                         const char *name, char *fields, size_t size)
{
    const int64_t cpu_before = cpu_ns(pid), from = now_ns();
    press_key(display, keysym, control);
    wait_idle(pid, o, from, 150);
    /* wait_idle saw 50 ms without work at the end: that much is not the edit's */
    const double ms = ms_since(from) - 50;
    const size_t used = strlen(fields);
    snprintf(fields + used, size - used, "%s_ms=%.1f %s_cpu_ms=%.1f ", name, ms, name,
             (double)(cpu_ns(pid) - cpu_before) / 1e6);
}

/* Edits of the whole text, each to idle: delete all, its undo and redo, and a paste of it all
   into the empty box. */
static int act_whole_text(Display *display, const struct options *o, pid_t pid, char *fields, size_t size)
{
    press_key(display, XK_a, 1);
    wait_idle(pid, o, now_ns(), 300);
    write_peak_start(pid, fields, size);
    time_to_idle(display, o, pid, XK_Delete, 0, "delete", fields, size);
    time_to_idle(display, o, pid, XK_z, 1, "undo", fields, size);
    const size_t used = strlen(fields);
    snprintf(fields + used, size - used, "hwm_undo_kb=%ld ", status_kb(pid, "VmHWM"));
    time_to_idle(display, o, pid, XK_y, 1, "redo", fields, size);
    const KeySym untimed[][2] = {{XK_z, 1}, {XK_a, 1}, {XK_c, 1}, {XK_Delete, 0}};
    for (size_t i = 0; i < sizeof untimed / sizeof untimed[0]; ++i) {
        press_key(display, untimed[i][0], (int)untimed[i][1]);
        wait_idle(pid, o, now_ns(), 300);
    }
    time_to_idle(display, o, pid, XK_v, 1, "paste", fields, size);
    int status;
    return still_running(pid, &status);
}

/* Presses a key with Control and waits until the program is idle; the program's processor time. */
static double step_cpu_ms(const struct options *o, Display *display, pid_t pid, KeySym keysym, double *wall_ms)
{
    const int64_t cpu_before = cpu_ns(pid), from = now_ns();
    press_key(display, keysym, 1);
    wait_idle(pid, o, from, 150);
    *wall_ms = ms_since(from) - 50;  /* the last 50 ms were idle */
    return (double)(cpu_ns(pid) - cpu_before) / 1e6;
}

/* Types a run of o->run_keys characters at the text's end as fast as the server takes them, then
   undoes and redoes it kRunSteps times, Ctrl+Z and Ctrl+Y in turn, each step timed. */
static int act_typed_run(Display *display, const struct options *o, pid_t pid, char *fields, size_t size)
{
    press_key(display, XK_End, 1);
    wait_idle(pid, o, now_ns(), 300);
    for (int i = 0; i < o->run_keys; ++i) {
        press_key(display, XK_x, 0);
        if (i % 100 == 99)
            XSync(display, False);  /* the server's queue stays short */
    }
    wait_idle(pid, o, now_ns(), 500);
    double undo_wall[kRunSteps], undo_cpu[kRunSteps], redo_wall[kRunSteps], redo_cpu[kRunSteps];
    double undo_max = 0, redo_max = 0;
    for (int i = 0; i < kRunSteps; ++i) {
        undo_cpu[i] = step_cpu_ms(o, display, pid, XK_z, &undo_wall[i]);
        redo_cpu[i] = step_cpu_ms(o, display, pid, XK_y, &redo_wall[i]);
        undo_max = undo_cpu[i] > undo_max ? undo_cpu[i] : undo_max;
        redo_max = redo_cpu[i] > redo_max ? redo_cpu[i] : redo_max;
    }
    snprintf(fields, size,
             "runundo_ms=%.1f runundo_cpu_ms=%.2f runundo_max_cpu_ms=%.2f runredo_ms=%.1f runredo_cpu_ms=%.2f "
             "runredo_max_cpu_ms=%.2f ",
             median_of(undo_wall, kRunSteps), median_of(undo_cpu, kRunSteps), undo_max, median_of(redo_wall, kRunSteps),
             median_of(redo_cpu, kRunSteps), redo_max);
    int status;
    return still_running(pid, &status);
}

/* Ctrl+End, then Ctrl+V timed to idle, with the peak memory before it. */
static int act_paste(Display *display, const struct options *o, pid_t pid, char *fields, size_t size)
{
    press_key(display, XK_End, 1);
    wait_idle(pid, o, now_ns(), 300);
    write_peak_start(pid, fields, size);
    time_to_idle(display, o, pid, XK_v, 1, "paste", fields, size);
    int status;
    return still_running(pid, &status);
}

/* Runs the action the options ask for, if any; 0 on failure. */
static int act(Display *display, Window window, const struct options *o, pid_t pid, char *fields, size_t size)
{
    fields[0] = '\0';
    if (!o->keys && !o->copy_all && !o->whole_text && !o->run_keys && !o->paste)
        return 1;
    focus_window(display, window);
    if (o->whole_text)
        return act_whole_text(display, o, pid, fields, size);
    if (o->run_keys)
        return act_typed_run(display, o, pid, fields, size);
    if (o->paste)
        return act_paste(display, o, pid, fields, size);
    if (o->keys)
        return act_typing(display, window, o, pid, fields, size);
    return act_copy_all(display, window, o, pid, fields, size);
}

/* Asks the window to close as a window manager's close button does. */
static void send_delete_window(Display *display, Window window)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

/* Waits up to seconds for the program to exit, then kills it; its exit status, or -1 if killed. */
static int wait_exit(pid_t pid, int seconds)
{
    int status = 0;
    for (int i = 0; i < seconds * 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        sleep_ms(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

/* Ends a program that failed to show itself, so that no run leaves a process behind. */
static void end_program(pid_t pid)
{
    int status;
    if (waitpid(pid, &status, WNOHANG) != 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

int main(int argc, char **argv)
{
    struct options o;
    if (!parse_options(argc, argv, &o))
        return usage();
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "wait_painted: cannot open display '%s'\n", XDisplayName(NULL));
        return 1;
    }
    XSetErrorHandler(note_x_error);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const int64_t start = now_ns();
    const pid_t pid = spawn_program(&o);
    if (pid < 0)
        return 1;
    int status = 0;
    double mapped_ms = 0, painted_ms = 0, cpu_ms = 0;
    const Window window = wait_mapped(display, pid, &o, start, &mapped_ms, &status);
    if (window == None || !wait_painted(display, window, pid, &o, start, &painted_ms, &cpu_ms, &status)) {
        end_program(pid);
        return 1;
    }
    sleep_ms(o.settle_ms);
    char action_fields[512];
    if (!act(display, window, &o, pid, action_fields, sizeof action_fields)) {
        end_program(pid);
        return 1;
    }
    if (action_fields[0])
        sleep_ms(o.settle_ms);
    const long hwm_kb = status_kb(pid, "VmHWM"), rss_kb = status_kb(pid, "VmRSS");
    printf("pid=%d mapped_ms=%.1f painted_ms=%.1f cpu_ms=%.1f hwm_kb=%ld rss_kb=%ld anon_kb=%ld font_kb=%ld %s", (int)pid,
           mapped_ms, painted_ms, cpu_ms, hwm_kb, rss_kb, status_kb(pid, "RssAnon"), font_kb(pid), action_fields);
    if (o.keep) {
        printf("status=running\n");
        return 0;
    }
    if (o.terminate) {
        kill(pid, SIGTERM);
        wait_exit(pid, 5);
        printf("status=terminated\n");
        XCloseDisplay(display);
        return 0;
    }
    send_delete_window(display, window);
    /* A program that holds hundreds of megabytes may take a while to free them on a busy machine. */
    const int exit_status = wait_exit(pid, o.timeout_s > 10 ? o.timeout_s : 10);
    printf("status=%d\n", exit_status);
    XCloseDisplay(display);
    return exit_status == 0 ? 0 : 1;
}

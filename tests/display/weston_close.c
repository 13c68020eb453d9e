/* A weston module that closes windows the way a desktop's compositor does when its user asks
 * (Alt+F4 or the close button of a server-side decoration): on SIGUSR2 it asks every desktop
 * window on the output to close (xdg_toplevel.close), as a user's click would, and leaves the
 * rest to the client. weston has no such binding of its own, and a Wayland client cannot close
 * another's window.
 *
 *   weston --modules=/path/to/weston_close.so ...     then     kill -USR2 <weston's pid>
 *
 * Each window asked is logged to weston's log ("weston_close: asked N windows to close"). */
#include <signal.h>

#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>

static int close_windows(int signal_number, void *data) {
  struct weston_compositor *compositor = data;
  struct weston_layer *layer;
  struct weston_view *view;
  int asked = 0;
  (void)signal_number;
  wl_list_for_each(layer, &compositor->layer_list, link) {
    wl_list_for_each(view, &layer->view_list.link, layer_link.link) {
      if (!weston_surface_is_desktop_surface(view->surface)) continue;
      weston_desktop_surface_close(weston_surface_get_desktop_surface(view->surface));
      ++asked;
    }
  }
  weston_log("weston_close: asked %d windows to close\n", asked);
  return 1;
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[]) {
  (void)argc;
  (void)argv;
  struct wl_event_loop *loop = wl_display_get_event_loop(compositor->wl_display);
  return wl_event_loop_add_signal(loop, SIGUSR2, close_windows, compositor) ? 0 : -1;
}

// Times a program from its launch until its window is on the X server's screen, as a user sees it:
// mapped, and its first pixels drawn into it. The watcher is an X client of its own that only
// listens, so the program pays nothing for being watched. It starts listening before it launches
// the program, follows every window made at the top of the screen, and learns of the drawing
// through the DAMAGE extension, which the X server reports as it writes the pixels into the
// window. Once the window whose name is NAME has been mapped and drawn into, the program is ended
// (SIGTERM) and waited for, so that the next run finds its folder free.
//
//   kalvena-window-watch NAME PROGRAM [ARGUMENT...]
//
// Prints "map MS paint MS" (milliseconds from the launch) and exits 0; exits 1 with a reason when
// the window does not come within 30 seconds or the program ends before.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int TimeoutMs = 30000;

double nowMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Watched {
    bool named = false;
    bool mapped = false;
};

class Watcher {
public:
    Watcher(xcb_connection_t* connection, std::string name) : connection_(connection), name_(std::move(name)) { }

    bool start()
    {
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "kalvena-window-watch: the X server has no DAMAGE extension\n");
            return false;
        }
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        netWmName_ = atom("_NET_WM_NAME");
        utf8String_ = atom("UTF8_STRING");
        return true;
    }

    // True once the named window is mapped and drawn into; the times are then set.
    bool handle(const xcb_generic_event_t* event, double launched)
    {
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (created->parent == root_)
                follow(created->window);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (auto found = windows_.find(mapped->window); found != windows_.end() && isNamed(mapped->window)) {
                found->second.mapped = true;
                if (mapMs < 0)
                    mapMs = nowMs() - launched;
            }
        } else if (type == damageEvent_) {
            const auto* damaged = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            // Reported once until taken away: each later drawing is reported again.
            xcb_damage_subtract(connection_, damaged->damage, XCB_NONE, XCB_NONE);
            xcb_flush(connection_);
            if (auto found = windows_.find(damaged->drawable); found != windows_.end() && found->second.mapped
                && isNamed(damaged->drawable) && isViewable(damaged->drawable)) {
                paintMs = nowMs() - launched;
                return true;
            }
        }
        return false;
    }

    double mapMs = -1;
    double paintMs = -1;

private:
    xcb_atom_t atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
            &free);
        return reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
    }

    // Every window made at the top: its map and its drawing are reported to the watcher too. The
    // program cannot have drawn into it yet, as nothing is drawn before it is mapped.
    void follow(xcb_window_t window)
    {
        windows_[window] = Watched {};
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(connection_, xcb_generate_id(connection_), window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(connection_);
    }

    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, 256), nullptr), &free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    }

    // The window's title is set before it is mapped, so it is known by the time it matters.
    bool isNamed(xcb_window_t window)
    {
        Watched& watched = windows_[window];
        if (!watched.named)
            watched.named = property(window, netWmName_, utf8String_) == name_ || property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == name_;
        return watched.named;
    }

    bool isViewable(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr), &free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    xcb_connection_t* connection_;
    std::string name_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
    xcb_atom_t utf8String_ = XCB_ATOM_NONE;
    uint8_t damageEvent_ = 0;
    std::map<xcb_window_t, Watched> windows_;
};

int endProgram(pid_t child, int code)
{
    kill(child, SIGTERM);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kalvena-window-watch NAME PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "kalvena-window-watch: cannot reach the X server\n");
        return 1;
    }
    Watcher watcher(connection, argv[1]);
    if (!watcher.start())
        return 1;
    // Listening before the launch: a round trip makes sure the server has taken the request.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const double launched = nowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("kalvena-window-watch: fork");
        return 1;
    }
    if (child == 0) {
        close(xcb_get_file_descriptor(connection));
        execvp(argv[2], argv + 2);
        std::perror("kalvena-window-watch: exec");
        _exit(127);
    }

    pollfd x {xcb_get_file_descriptor(connection), POLLIN, 0};
    while (nowMs() - launched < TimeoutMs) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool done = watcher.handle(event, launched);
            free(event);
            if (done) {
                std::printf("map %.2f paint %.2f\n", watcher.mapMs, watcher.paintMs);
                return endProgram(child, 0);
            }
        }
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "kalvena-window-watch: lost the X server\n");
            return endProgram(child, 1);
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "kalvena-window-watch: %s ended before its window was drawn\n", argv[2]);
            return 1;
        }
        poll(&x, 1, 100);
    }
    std::fprintf(stderr, "kalvena-window-watch: no window \"%s\" within %d s\n", argv[1], TimeoutMs / 1000);
    return endProgram(child, 1);
}

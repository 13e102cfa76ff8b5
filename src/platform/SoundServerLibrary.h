#pragma once

#include "core/Result.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <memory>

// Every libpulse function the program calls.
#define SONALYN_PULSE_FUNCTIONS(F)                                                                                     \
    F(pa_context_connect)                                                                                              \
    F(pa_context_disconnect)                                                                                           \
    F(pa_context_errno)                                                                                                \
    F(pa_context_get_server_info)                                                                                      \
    F(pa_context_get_sink_info_list)                                                                                   \
    F(pa_context_get_source_info_list)                                                                                 \
    F(pa_context_get_state)                                                                                            \
    F(pa_context_new_with_proplist)                                                                                    \
    F(pa_context_set_default_sink)                                                                                     \
    F(pa_context_set_default_source)                                                                                   \
    F(pa_context_set_state_callback)                                                                                   \
    F(pa_context_set_subscribe_callback)                                                                               \
    F(pa_context_subscribe)                                                                                            \
    F(pa_context_unref)                                                                                                \
    F(pa_mainloop_api_once)                                                                                            \
    F(pa_operation_unref)                                                                                              \
    F(pa_proplist_free)                                                                                                \
    F(pa_proplist_gets)                                                                                                \
    F(pa_proplist_new)                                                                                                 \
    F(pa_proplist_sets)                                                                                                \
    F(pa_stream_connect_playback)                                                                                      \
    F(pa_stream_connect_record)                                                                                        \
    F(pa_stream_disconnect)                                                                                            \
    F(pa_stream_drain)                                                                                                 \
    F(pa_stream_drop)                                                                                                  \
    F(pa_stream_get_context)                                                                                           \
    F(pa_stream_get_state)                                                                                             \
    F(pa_stream_new)                                                                                                   \
    F(pa_stream_peek)                                                                                                  \
    F(pa_stream_readable_size)                                                                                         \
    F(pa_stream_set_read_callback)                                                                                     \
    F(pa_stream_set_state_callback)                                                                                    \
    F(pa_stream_set_write_callback)                                                                                    \
    F(pa_stream_unref)                                                                                                 \
    F(pa_stream_write)                                                                                                 \
    F(pa_strerror)                                                                                                     \
    F(pa_threaded_mainloop_free)                                                                                       \
    F(pa_threaded_mainloop_get_api)                                                                                    \
    F(pa_threaded_mainloop_lock)                                                                                       \
    F(pa_threaded_mainloop_new)                                                                                        \
    F(pa_threaded_mainloop_start)                                                                                      \
    F(pa_threaded_mainloop_stop)                                                                                       \
    F(pa_threaded_mainloop_unlock)

// libpulse, loaded when the sound server is first asked rather than with the
// program: a start on the system_profiler source never loads it and its
// codecs, and on the sound server it loads once the window is shown, with
// the first listing (loaded beside the window's making, on a thread, it
// slowed the window by more than it saved). The functions keep their names:
// pulse().pa_stream_new(...).
struct SoundServerLibrary
{
#define SONALYN_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    SONALYN_PULSE_FUNCTIONS(SONALYN_PULSE_POINTER)
#undef SONALYN_PULSE_POINTER

    // Loads it the first time (a caller meanwhile on another thread waits);
    // or says why it can't be, once and for good. Then pulse() may be used.
    static Result<> load();
};

// The loaded library; only after load() has succeeded.
const SoundServerLibrary &pulse();

// An operation once issued: its callback runs whether or not it is held, so
// the one who issued it lets it go at the end of the scope. Null when the
// request could not be issued.
struct SoundServerOperationUnref
{
    void operator()(pa_operation *op) const { pulse().pa_operation_unref(op); }
};
using SoundServerOperation = std::unique_ptr<pa_operation, SoundServerOperationUnref>;

#pragma once
// The close box of a window's frame, pressed as the window manager presses
// it: a WM_PROTOCOLS client message naming WM_DELETE_WINDOW, sent over the X
// connection to the program that made the window. Qt turns it into the
// window's close event, as it does for the user's click on a real desktop.
#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace quillon::test {

namespace detail {

constexpr xcb_atom_t kNoAtom = XCB_ATOM_NONE;

// The atom of the name; kNoAtom when the server gives none.
inline xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : kNoAtom;
}

} // namespace detail

// Sends the message to the window's own X window; empty when it was sent,
// else why not.
inline QString PressCloseBox(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return QStringLiteral("no X connection");
    const xcb_atom_t protocols = detail::Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = detail::Atom(connection, "WM_DELETE_WINDOW");
    if (protocols == detail::kNoAtom || deleteWindow == detail::kNoAtom)
        return QStringLiteral("the X server names no atoms for the message");

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = protocols;
    message.data.data32[0] = deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // No event mask: the server hands the message to the window's creator.
    const xcb_void_cookie_t cookie = xcb_send_event_checked(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                                            reinterpret_cast<const char*>(&message));
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(connection, cookie),
                                                                           &std::free);
    if (error) return QStringLiteral("the X server refused the message (error %1)").arg(error->error_code);
    return QString();
}

} // namespace quillon::test

#pragma once
// One running copy per user and product.
//
// The first process claims an abstract Unix socket named after the product
// and the user ("vorn.<product>.<uid>"; no file is left behind, and the name
// is released when the process ends, however it ends). A second process finds
// the name taken, tells the first one (NotifyFirstInstance) and is expected
// to exit with code 0. The first process hears of it through
// TakeNotifications, or, after SetNotifyTarget, as a posted record
// {window, message, 0, 0} from the message pump, on which it restores and
// raises its window.
//
// Only connections from processes of the same user count; others are closed
// unheard. A name held by another user's process does not count as a running
// copy (Claim reports Unavailable and the program runs on alone).
//
// The application:
//     gInstance = std::make_unique<SingleInstance>(productName);
//     if (gInstance->GetResult() == SingleInstance::Result::AlreadyRunning)
//     {
//         SingleInstance::NotifyFirstInstance(productName);
//         exit(0);
//     }
//     gInstance->SetNotifyTarget(mainWindow, RegisterMessage("Notify" + productName));
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/Messages.h"

namespace Vorn
{

class SingleInstance
{
public:
    enum class Result
    {
        First,          // this process holds the name and listens
        AlreadyRunning, // another process of this user holds it
        Unavailable,    // no socket, or the name is held by another user
    };

    // Claims the name at once.
    explicit SingleInstance(const std::string& theProductName);
    // Stops listening and releases the name.
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Result GetResult() const { return mResult; }

    // Tells the process holding the name that another copy was started; true
    // when it was reached.
    static bool NotifyFirstInstance(const std::string& theProductName);

    // First process: the number of notifications that arrived since the last
    // call; never blocks. A connection whose byte has not arrived yet is kept
    // (up to 16, for up to 2 seconds) and counted by a later call.
    int TakeNotifications();

    // First process: from now on every notification is posted as
    // {theWindow, theMessage, 0, 0} by the message pump (Messages.h). Window 0
    // stops it.
    void SetNotifyTarget(WindowHandle theWindow, uint32_t theMessage);

    // The socket's abstract name (without the leading zero byte): the product
    // name with characters other than letters, digits, '.', '-' and '_'
    // turned into '_', cut to 64 characters, and the user id.
    static std::string SocketName(const std::string& theProductName);

private:
    struct Waiting
    {
        int mSocket;
        uint64_t mSince;
    };

    Result mResult = Result::Unavailable;
    int mSocket = -1;
    WindowHandle mTarget = 0;
    uint32_t mMessage = 0;
    std::vector<Waiting> mWaiting;   // accepted, their byte not read yet
};

} // namespace Vorn

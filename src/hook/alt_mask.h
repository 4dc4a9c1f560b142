#pragma once

#include "platform/win32.h"

// The Alt mask. A window that sees Alt go down and up with no other key
// between opens its menu. When the hook swallows a Tab, the window in front
// would see exactly that, so the hook thread presses and releases a key that
// no layout assigns while Alt is still down.

// The unassigned virtual key that stands between Alt down and Alt up.
constexpr BYTE kMaskKey = 0xE8;
// The extra information of every key event the hook thread sends itself, by
// which the hook knows its own events and passes them on untouched.
constexpr ULONG_PTR kMaskSignature = 0x56454C4D;
// Posted by the hook procedure to the hook thread: send the owed mask.
constexpr UINT kSendMaskMessage = WM_APP + 0x21;

// Hook procedure: a Tab is being swallowed. True when the Alt press has not
// been masked yet: the mask is now owed and the caller asks for it.
bool owesMaskForSwallowedTab();
// Hook procedure: the request for the mask could not be posted.
void dropOwedMask();
// Hook procedure: an Alt key-up while the mask is owed is held back, to be
// sent after the mask with the scan code and extended flag it came with.
// True when held back.
bool holdBackAltKeyUp(DWORD key, DWORD scanCode, bool extended);
// Hook procedure: an Alt key-down starts a press of its own to be masked;
// a key-up of that same key held back for the earlier press is dropped, the
// key is down again.
void altWentDown(DWORD key);

// The thread that sends the mask: the one that installed the hook and hands
// its messages to handleHookThreadMessage. 0: none, no mask is sent.
void setMaskThread(DWORD threadId);
// Hook procedure: asks the mask thread for the mask. False when not posted.
bool requestMask();
// Hook thread: handles a message of the hook's own; true when it was one.
bool handleHookThreadMessage(const MSG& message);
// Tests: forgets any mask owed and Alt key-up held back.
void resetAltMask();

/*
 * A dialog that shows itself as a log line. The caller creates it, chains SetTitle and SetMessage,
 * then shows it; OnShow logs both texts and the first Update marks it removed.
 */
#include "game/play/GenericDialog.h"

#include "core/log/Log.h"
#include "core/text/StringTable.h"
#include "core/text/Utf.h"
#include "game/play/StandIn.h"

#include <string>

namespace game {

namespace {
std::string Text(std::int32_t id)
{
    // An id without a string gives empty text, as building a std::string from null is not allowed.
    const char16_t* text = vx::core::CStringTable::Instance().GetString(id);
    return text ? vx::core::Utf16ToUtf8(text) : std::string();
}
} // namespace

boost::intrusive_ptr<CGenericDialog> CGenericDialog::CreateWithTitle(int mode)
{
    return boost::intrusive_ptr<CGenericDialog>(new CGenericDialog(mode));
}

CGenericDialog::CGenericDialog(int mode) : CBaseWindow("generic_dialog"), m_Mode(mode) {}

CGenericDialog& CGenericDialog::SetMessage(std::int32_t stringId)
{
    m_MessageId = stringId;
    return *this;
}

CGenericDialog& CGenericDialog::SetTitle(std::int32_t stringId)
{
    m_TitleId = stringId;
    return *this;
}

void CGenericDialog::OnShow()
{
    static bool said = false;
    SayOnce(said, "CGenericDialog: stand-in, dialogs are written to the log and close at once");
    // The ids are looked up only here, so title and message must be set before the dialog is
    // shown.
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Info, "dialog: %s: %s", Text(m_TitleId).c_str(),
                                     Text(m_MessageId).c_str());
}

void CGenericDialog::Update()
{
    CBaseWindow::Update();
    // Set on every update, whatever the mode, so no button press is needed to close it.
    AddFlags(kRemoved);
}

} // namespace game

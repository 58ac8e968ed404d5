/*
 * Turns a small marker-based text file into a menu button, a picture and a list of clickable web
 * links. Load reads, decodes and parses the file, then loads its picture, and adds the button to
 * the owner only when all of that has worked. The dialog draws the link object's picture and
 * passes clicks to SelectLinkAt, which stores the selection that OpenLink reads later. The two
 * talk through the parent window's events, and the dialog keeps only a plain pointer, so the link
 * object must outlive it.
 */
#include "game/app/MoreGames.h"

#include "core/files/Files.h"
#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "game/app/DialogParts.h"
#include "game/play/GuiDeclaration.h"
#include "graphics/Renderer.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"
#include "gui/ButtonWidget.h"
#include "gui/LabelWidget.h"
#include "platform/OpenUrl.h"

#include <charconv>
#include <cstdio>

namespace game {

namespace {

constexpr const char* kChannel = "game";

vx::core::CLog& Log() { return vx::core::CLog::Instance(); }

// Returns false in every case, so a caller can log the reason and fail in one statement.
bool Refuse(const char* why)
{
    Log().Write(kChannel, vx::core::CLog::Warning, "more games: %s, no more games are offered", why);
    return false;
}

// The text between the first opening and the first closing marker of the
// whole text; empty when either is missing.
std::u16string_view MarkerContent(std::u16string_view text, std::u16string_view tag)
{
    const std::u16string open = u"<" + std::u16string(tag) + u">";
    const std::u16string close = u"</" + std::u16string(tag) + u">";
    const std::size_t from = text.find(open);
    const std::size_t to = text.find(close);
    if (from == std::u16string_view::npos || to == std::u16string_view::npos) return {};
    const std::size_t start = from + open.size();
    // Both markers are searched from the start of the text, so a closing one may come first; the
    // comparison then gives an empty result instead of letting the unsigned length wrap. In
    // "<a>xy</a>" start is 3 and to is 5, which gives "xy". The view points into the caller's text
    // and must not outlive it.
    return to > start ? text.substr(start, to - start) : std::u16string_view();
}

// A decimal integer, optionally signed, in the range of int; the whole text.
bool ParseDecimal(std::u16string_view text, int& value)
{
    std::string narrow;
    for (char16_t c : text) {
        // Checked before narrowing, which could otherwise make a digit of a foreign character:
        // U+0131 would become 0x31, the character 1.
        if (c > 0x7F) return false;
        narrow.push_back(static_cast<char>(c));
    }
    const char* first = narrow.data();
    const char* last = first + narrow.size();
    // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over here.
    if (first != last && *first == '+') ++first;
    int parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    // "12px" stops at the p and is refused because end is not last; a number beyond int comes back
    // as an error. value is written only on success.
    if (error != std::errc() || end != last || first == last) return false;
    value = parsed;
    return true;
}

// The attribute's number, looked for only inside the entry's own attributes.
bool ReadAttribute(std::u16string_view attributes, std::u16string_view name, int& value)
{
    const std::u16string marker = std::u16string(name) + u"=\"";
    const std::size_t at = attributes.find(marker);
    if (at == std::u16string_view::npos) return false;
    // For the name x in x="10" y="5" the marker is found at 0, start is 3 and the closing quote is
    // at 5, so the number read is 10.
    const std::size_t start = at + marker.size();
    const std::size_t quote = attributes.find(u'"', start);
    if (quote == std::u16string_view::npos) return false;
    return ParseDecimal(attributes.substr(start, quote - start), value);
}

} // namespace

CMoreGamesLink::CMoreGamesLink() = default;

CMoreGamesLink::~CMoreGamesLink() { ReleaseImage(); }

void CMoreGamesLink::ReleaseImage()
{
    if (!m_Surface) return;
    // The texture lets go of the surface before the manager sweeps out unused ones, and m_Surface
    // is cleared so that no pointer to a removed surface stays behind.
    m_Image = vx::graphics::CTexture();
    m_Surface = nullptr;
    vx::graphics::CTextureManager::Instance().RemoveUnusedSurfaces();
}

std::u16string CMoreGamesLink::DecodeText(std::string_view bytes)
{
    std::string lines;
    lines.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lines.push_back(bytes[i]);
    std::u16string text = vx::core::Utf8ToUtf16(lines);
    // The limit counts UTF-16 units after decoding and after the dropped CRs, not bytes of the
    // file.
    if (text.size() > kMaxTextChars) {
        Log().Write(kChannel, vx::core::CLog::Warning,
                    "more games: \"%s\" holds %zu characters, only the first %zu are read", kFile, text.size(),
                    kMaxTextChars);
        text.resize(kMaxTextChars);
    }
    return text;
}

bool CMoreGamesLink::ParseText(std::u16string_view text)
{
    // Reset first, so that a refused text leaves no link or selection from an earlier parse.
    m_LinkCount = 0;
    m_SelectedLink = -1;
    m_ButtonTitle = MarkerContent(text, u"ButtonTitle");
    if (m_ButtonTitle.empty()) return Refuse("no ButtonTitle");
    m_DialogTitle = MarkerContent(text, u"DialogTitle");
    if (m_DialogTitle.empty()) return Refuse("no DialogTitle");
    m_ImageFile = MarkerContent(text, u"image");
    if (m_ImageFile.empty()) return Refuse("no image");
    const std::u16string_view list = MarkerContent(text, u"links");
    if (list.empty()) return Refuse("no links");
    ParseLinks(list);
    // ParseLinks stops quietly at a bad entry and keeps the ones before it, so only a list without
    // a single good entry is refused.
    return m_LinkCount > 0 ? true : Refuse("no usable link");
}

void CMoreGamesLink::ParseLinks(std::u16string_view rest)
{
    static constexpr std::u16string_view kEntry = u"<URL";
    static constexpr std::u16string_view kEnd = u"</URL>";
    static constexpr std::u16string_view kNames[] = {u"x", u"y", u"width", u"height"};
    for (;;) {
        const std::size_t entry = rest.find(kEntry);
        if (entry == std::u16string_view::npos) return;
        // Tested only once another entry has been found: a file with exactly 20 links logs
        // nothing, the 21st brings the warning.
        if (m_LinkCount == kMaxLinks) {
            Log().Write(kChannel, vx::core::CLog::Warning,
                        "more games: \"%s\" has more than %d links, the rest are ignored", kFile, kMaxLinks);
            return;
        }
        rest.remove_prefix(entry + kEntry.size());
        // An entry's attributes end at its first ">"; a later entry's never count.
        const std::size_t close = rest.find(u'>');
        if (close == std::u16string_view::npos) return;
        const std::u16string_view attributes = rest.substr(0, close);
        int values[4] = {};
        for (std::size_t i = 0; i < 4; ++i)
            if (!ReadAttribute(attributes, kNames[i], values[i])) return;
        const std::size_t end = rest.find(kEnd, close + 1);
        // An entry with an empty address ends the list too, so every stored link has an address.
        if (end == std::u16string_view::npos || end == close + 1) return;
        MoreGamesLink& link = m_Links[static_cast<std::size_t>(m_LinkCount)];
        link.rect = vx::misc::FloatRect(static_cast<float>(values[0]), static_cast<float>(values[1]),
                                        static_cast<float>(values[2]), static_cast<float>(values[3]));
        // With close at 30 and end at 50 this copies the 19 characters from 31 on. The copy lets
        // the link outlive the text it was parsed from.
        link.address = rest.substr(close + 1, end - close - 1);
        ++m_LinkCount;
        rest.remove_prefix(end + kEnd.size());
    }
}

bool CMoreGamesLink::LoadImage()
{
    ReleaseImage();
    const std::string path = vx::core::Utf16ToUtf8(m_ImageFile);
    std::uint32_t width = 0, height = 0;
    // The size is read first, so a picture of 2 pixels or less on a side is refused before any
    // decoding. The decoded size must then match it, because the surface and the pixel count below
    // are made from these numbers.
    if (!vx::misc::imagelib::ReadImageSize(path.c_str(), width, height) || width <= kMinImageSide ||
        height <= kMinImageSide)
        return Refuse("its image cannot be read or is too small");
    vx::misc::imagelib::CImageBuffer pixels;
    if (!vx::misc::imagelib::DecodeImageFile(path.c_str(), pixels) || pixels.GetWidth() != width ||
        pixels.GetHeight() != height)
        return Refuse("its image cannot be decoded");
    vx::graphics::CTextureManager& textures = vx::graphics::CTextureManager::Instance();
    vx::graphics::CSurface* surface = textures.CreateSurface(static_cast<int>(width), static_cast<int>(height));
    // The decoded pixels become the copy that lets the surface come back
    // after a device reset.
    std::unique_ptr<std::uint32_t[]> words = pixels.Release();
    // The count is multiplied as std::size_t; in 32 bits 65536 x 65536 would wrap to 0.
    if (!surface || !surface->AdoptPixelCopy(words, std::size_t{width} * height)) {
        // m_Surface is not set yet, so ReleaseImage would not clean up after this failure; the
        // sweep has to happen here.
        if (surface) textures.RemoveUnusedSurfaces();
        return Refuse("no surface for its image");
    }
    surface->UploadPixelCopy();
    m_Surface = surface;
    m_Image.CreateFromSurface(surface);
    return true;
}

bool CMoreGamesLink::ReadFile(const char* path, std::string& bytes)
{
    std::FILE* file = vx::core::OpenFileA(path, "rb");
    if (!file) return false;
    char buffer[4096];
    // Enough for every character that can count, even at four bytes each.
    constexpr std::size_t kMaxBytes = kMaxTextChars * 4 + 4;
    // The size is tested before each read: kMaxBytes is 8191 * 4 + 4 = 32768, which eight full
    // buffers reach exactly. Bytes already in the string count as well, so callers pass an empty
    // one.
    for (std::size_t got; bytes.size() < kMaxBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    std::fclose(file);
    return true;
}

std::string CMoreGamesLink::PeekImageFile(const char* path)
{
    std::string bytes;
    if (!ReadFile(path, bytes)) return {};
    // Decoding directly avoids DecodeText and its warning about long files. The marker's text is
    // copied while the temporary it points into still exists.
    return vx::core::Utf16ToUtf8(std::u16string(MarkerContent(vx::core::Utf8ToUtf16(bytes), u"image")));
}

bool CMoreGamesLink::Load(vx::gui::CBaseWindow& owner, const char* path)
{
    m_Owner = &owner;
    std::string bytes;
    // A file that does not open is the one failure that logs nothing here; the later ones go
    // through Refuse.
    if (!ReadFile(path, bytes)) return false;
    const boost::intrusive_ptr<vx::gui::CButtonWidget> button(
        new vx::gui::CButtonWidget(vx::graphics::CImage(), nullptr, kButtonId, 0, 0));
    if (!LoadWidgetDeclaration(*button, "button_widget", kButtonId))
        return Refuse("no button_widget \"more_games_button\" in the GUI declarations");
    if (!ParseText(DecodeText(bytes)) || !LoadImage()) return false;
    button->Layout();
    // Joined to the owner only now, so after any failure above the button is simply released and
    // the menu never holds it.
    owner.AddChild(button);
    m_Button = button;
    m_ButtonPosition = button->GetPosition();
    m_HasData = true;
    return true;
}

void CMoreGamesLink::ShowDialog()
{
    if (!m_Owner || !m_HasData) return;
    const boost::intrusive_ptr<CMoreGamesDialog> dialog(new CMoreGamesDialog(*this));
    m_Owner->ShowModal(dialog);
    // Centre needs the dialog's size and its chain of parent windows, so it comes last, after
    // ShowModal and Layout.
    dialog->Layout();
    dialog->Centre();
}

int CMoreGamesLink::SelectLinkAt(const vx::misc::IntVector& point)
{
    // Cleared before the search, so a click beside every link also drops an earlier choice.
    m_SelectedLink = -1;
    for (int i = 0; i < m_LinkCount; ++i)
        if (m_Links[static_cast<std::size_t>(i)].rect.Contains(point.X, point.Y)) {
            m_SelectedLink = i;
            break;
        }
    return m_SelectedLink;
}

void CMoreGamesLink::OpenLink()
{
    // SetSelectedLink stores any index unchecked, so the range is tested here before the array is
    // used.
    if (m_SelectedLink < 0 || m_SelectedLink >= m_LinkCount) return;
    m_ChosenAddress = m_Links[static_cast<std::size_t>(m_SelectedLink)].address;
    if (m_ChosenAddress.empty()) return;
    const std::string address = vx::core::Utf16ToUtf8(m_ChosenAddress);
    // The scheme is judged by the opener, which answers Refused; the result only decides which
    // line is logged.
    switch (vx::platform::OpenWebAddress(address)) {
    case vx::platform::UrlOpenResult::Opened:
        Log().Write(kChannel, vx::core::CLog::Info, "more games: opened %s", address.c_str());
        break;
    case vx::platform::UrlOpenResult::Headless:
        Log().Write(kChannel, vx::core::CLog::Info, "more games: %s (headless: not opened)", address.c_str());
        break;
    case vx::platform::UrlOpenResult::Refused:
        Log().Write(kChannel, vx::core::CLog::Warning, "more games: \"%s\" is not an http or https address, not opened",
                    address.c_str());
        break;
    case vx::platform::UrlOpenResult::Failed:
        Log().Write(kChannel, vx::core::CLog::Warning, "more games: xdg-open could not be started for %s",
                    address.c_str());
        break;
    }
}

CMoreGamesDialog::CMoreGamesDialog(CMoreGamesLink& link) : m_Link(&link)
{
    if (LoadDialogDeclaration(*this, kWindowId))
        m_Close = FindChild(vx::misc::CInternedString(kCloseButton), true).get();
}

// Works in units of a 1080-high screen (k) and takes off the summed offsets of the parent windows.
// On a 1920x1080 design k is 1; an 800x600 dialog whose ancestors add up to (100, 50) lands at x =
// 560 - 100 = 460 and y = 240 - 50 = 190. At 2560x1440 k is 4/3 and the result is the same.
void CMoreGamesDialog::Centre()
{
    const vx::misc::IntVector design = DesignSize();
    const float k = static_cast<float>(design.Y) / 1080.0f;
    vx::misc::FloatVector ancestors;
    for (const vx::gui::CBaseWindow* window = GetParentWindow(); window; window = window->GetParentWindow()) {
        const float scale = window->GetTransform().m00;
        // A horizontal scale of 0 counts as 1, which avoids a division by zero.
        const float divisor = scale != 0.0f ? scale : 1.0f;
        ancestors = ancestors + window->GetPosition() * (1.0f / divisor);
    }
    const vx::misc::FloatVector size = GetSize();
    SetPosition(((static_cast<float>(design.X) - k * size.X) / 2.0f - k * ancestors.X) / k,
                ((static_cast<float>(design.Y) - k * size.Y) / 2.0f - k * ancestors.Y) / k);
}

void CMoreGamesDialog::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    // m_Close is null when the declaration did not load or has no such button; testing it keeps an
    // event with a null sender from matching. The dialog does not close itself, it only tells its
    // parent.
    if (m_Close && sender == m_Close && vx::gui::EventIs(name, "pressed")) {
        if (vx::gui::CBaseWindow* parent = GetParentWindow()) parent->OnEvent("more_games_dialog_destroyed", nullptr);
    }
}

bool CMoreGamesDialog::OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase)
{
    // The dialog's own widgets get the press first, so a button lying over a link rectangle wins.
    // Links react only in the call where phase is false.
    if (CWindow::OnMouseDown(point, button, modifiers, phase)) return true;
    if (phase) return false;
    const int hit = m_Link->SelectLinkAt(point);
    // The miss must be tested first: GetLink casts its index to an unsigned type, and -1 would
    // reach far outside the array.
    if (hit < 0 || m_Link->GetLink(hit).address.empty()) return false;
    // Only reports the hit; the address is opened by OpenLink, from the selection SelectLinkAt has
    // just stored.
    if (vx::gui::CBaseWindow* parent = GetParentWindow()) parent->OnEvent("more_games_dialog_open_link", nullptr);
    return true;
}

void CMoreGamesDialog::Draw(vx::graphics::CRenderer& renderer)
{
    const vx::graphics::CTexture& image = m_Link->GetImage();
    // Drawn before CWindow::Draw so that the dialog's widgets appear on top of the picture. The
    // cast is needed because GetImage returns a const reference while DrawFrameAt is given a
    // non-const pointer.
    if (!image.IsEmpty())
        renderer.DrawFrameAt(const_cast<vx::graphics::CTexture*>(&image), kImageX, kImageY, 0,
                             vx::misc::Color(255, 255, 255, 255));
    CWindow::Draw(renderer);
}

} // namespace game

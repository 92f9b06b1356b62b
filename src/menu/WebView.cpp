/*
 * Opens an image search in the browser and paints the picture at a reported address onto the
 * current material. TempelAlamat feeds clipboard text to CurrentViewUrl, which shows the address
 * and starts Load. Load waits for the request and uses its result only if its serial is still the
 * newest.
 */
#include "menu/WebView.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"

#include <cctype>

namespace {

// Works byte by byte, so "a b&c" becomes "a+b%26c" and a multi-byte character becomes several
// escapes. The unsigned char keeps the table index within 0 to 15.
std::string encodeQuery(const std::string& s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

}  // namespace

std::string WebView::SearchAddress(const std::string& service, const std::string& phrase) {
    return service + "/images/search?text=" + encodeQuery(phrase) + "&itype=png";
}

void WebView::BrowseWeb() {
    std::string phrase = "download kumpulan Livery";
    if (!searchPhraseRest.empty()) phrase += " " + searchPhraseRest;
    url = SearchAddress(searchService, phrase);
    lj::Application::OpenURL(url);
}

void WebView::CurrentViewUrl(const std::string& viewurl) {
    currenturl = trimmed(viewurl);
    if (lj::Text* t = inputcurrent.get()) {
        // Shown before the fetch, so the address stays visible even if loading fails.
        t->text = currenturl;
        t->color = pastedColor;
    }
    // A newer address wins over one still loading.
    startRoutine(Load(currenturl, ++serial_));
}

void WebView::TempelAlamat() {
    const std::string text = clipboard ? clipboard() : std::string();
    if (trimmed(text).empty()) {
        lj::Debug::LogWarning("WebView: nothing to paste");
        return;
    }
    CurrentViewUrl(text);
}

// Takes the address by value because the routine outlives the call and currenturl may change while
// it waits.
lj::Routine WebView::Load(std::string address, unsigned serial) {
    lj::Debug::Log("Loading ....");
    auto req = lj::WebLoader::Start(address, limits);
    pending_ = req;
    // Named, not a temporary of the co_await: GCC 12 destroys such a temporary's captures twice.
    lj::WaitUntil answered{[req] { return req->done(); }};
    co_await answered;
    // An overtaken load leaves pending_ alone, as that belongs to the newer one; clearing it here
    // could make loading() report false too early.
    if (serial != serial_) co_return;
    pending_.reset();
    // The local req still owns the request after pending_ lets go, so this reference stays valid.
    const lj::WebLoader::Result& r = req->result();
    if (!r.ok()) {
        // The bus keeps what it wears.
        lj::Debug::LogWarning("WebView: picture '{}' cannot be loaded: {}", address, r.error);
        co_return;
    }
    // Read after the wait: the picture goes to the material set now, not the one set when loading
    // began.
    if (!vehicleMaterial) {
        lj::Debug::LogWarning("WebView: no bus to paint the picture '{}' on", address);
        co_return;
    }
    vehicleMaterial->setMainTexture(r.texture);
    lj::Debug::Log("WebView: the bus wears '{}'", address);
}

std::span<const lj::Operation> WebView::operations() const {
    static constexpr lj::Operation ops[] = {
        lj::operation<&WebView::BrowseWeb>("BrowseWeb"),
        lj::operation<&WebView::TempelAlamat>("TempelAlamat"),
    };
    return ops;
}

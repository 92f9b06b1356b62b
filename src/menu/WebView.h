#pragma once
// The livery search on the web: opens an image search in the system's browser; the
// address of the picture the player chose comes back through CurrentViewUrl (on the
// desktop the player copies it in the browser and pastes it into the game's field), and
// the picture is fetched and painted on the body of the bus on the stand. The web picture
// is not stored: it lasts until the game ends, or until a stored picture or the standard
// livery replaces it.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/media/WebLoader.h"
#include "platform/render/Material.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

class WebView : public lj::Behaviour {
public:
    lj::Ref<lj::Text> inputcurrent;  // shows the last reported address
    lj::Color pastedColor = lj::Color::white();  // of that text once it holds an address
    std::string url;                 // the search address
    std::string currenturl;          // the last reported address
    // The material that receives the web picture (the menu points it at the shown bus's body).
    std::shared_ptr<lj::Material> vehicleMaterial;

    // ---- settings
    std::string searchService = "https://yandex.com";
    std::string searchPhraseRest = "bus Indonesia png";
    lj::WebLimits limits;
    // Fills the text field a picture-address is pasted into; empty on a desktop without clipboard.
    std::function<std::string()> clipboard;

    void BrowseWeb();
    void CurrentViewUrl(const std::string& viewurl);
    // The pasted address: the clipboard's text goes to CurrentViewUrl.
    void TempelAlamat();

    // The search address for a phrase: `service`/images/search with the phrase as `text`.
    static std::string SearchAddress(const std::string& service, const std::string& phrase);
    // True while a picture is being fetched.
    bool loading() const { return pending_ != nullptr; }

    std::span<const lj::Operation> operations() const override;

private:
    lj::Routine Load(std::string address, unsigned serial);
    std::shared_ptr<lj::WebLoader::Request> pending_;
    unsigned serial_ = 0;
};

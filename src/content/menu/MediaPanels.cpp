// The music, video and gallery panels over the home panel. The music player itself lives
// on an object kept across scenes ("PemutarMusik"), so the songs go on into the trip; each
// menu finds it again and wires its texts, slider and bars to it.
#include "content/menu/Panels.h"
#include "common/Keys.h"
#include "content/menu/Widgets.h"
#include "media/BrowserMP3.h"
#include "media/BrowserVideo.h"
#include "media/MP3Manager.h"
#include "media/ScreenshotPreview.h"
#include "media/VideoManager.h"
#include "menu/MenuManager.h"
#include "platform/media/SpectrumBars.h"
#include "platform/media/VideoPlayer.h"
#include "platform/services/FileBrowserPanel.h"
#include "platform/store/PersistentStore.h"

#include <memory>
#include <vector>

namespace lj::content::menu {
namespace {

// Builds a slider from a background, an area and a fill inside it, and sets its starting value. No
// listener is attached here: the caller hands the slider to its media manager.
Slider& volumeSlider(Transform* parent, const Vector2& offset, float value) {
    GameObject& s = CreateWidget("Volume", parent);
    place(s, {0.f, 1.f}, {360.f, 36.f}, offset);
    Slider& slider = s.AddComponent<Slider>();
    GameObject& bg = CreateWidget("Latar", &s.transform());
    bg.GetComponent<RectTransform>()->Stretch();
    bg.AddComponent<Image>().color = kCard;
    GameObject& area = CreateWidget("Isi", &s.transform());
    area.GetComponent<RectTransform>()->Stretch();
    GameObject& fill = CreateWidget("Terisi", &area.transform());
    fill.GetComponent<RectTransform>()->Stretch();
    Image& f = fill.AddComponent<Image>();
    f.color = kPlay;
    // The fill covers part of the background, so it lets touches through and doesn't get in the
    // way of dragging.
    f.raycastTarget = false;
    // The fill is assigned before the value, so the starting value already has a bar to act on.
    slider.fillRect = fill.GetComponent<RectTransform>();
    slider.setValue(value);
    return slider;
}

}  // namespace

// Finds the player by its object's name and creates it only when there is none, so a menu opened
// after a trip gets the same player, with its song and volume. The name used in Find and in Create
// must stay the same, or each menu would start another player.
MP3Manager& musicPlayer() {
    if (GameObject* g = GameObject::Find("PemutarMusik"))
        if (MP3Manager* m = g->GetComponent<MP3Manager>()) return *m;
    GameObject& g = GameObject::Create("PemutarMusik");
    SceneManager::DontDestroyOnLoad(g);
    AudioSource& a = g.AddComponent<AudioSource>();
    // Nothing plays just because the object was created; playback waits for a button or the
    // manager.
    a.playOnAwake = false;
    a.spatialBlend = 0.f;  // flat
    a.volume = 0.7f;       // under the engine's sound until the player says otherwise
    MP3Manager& m = g.AddComponent<MP3Manager>();
    m.audioSource = a;
    return m;
}

// Builds three hidden panels and gives each to the manager. The returned pointers let
// buildFileDialogs add the file dialogs afterwards, so that call has to come second and while the
// widgets still exist.
MediaPanels buildMediaPanels(MenuManager& mm, Transform* canvas) {
    MenuManager* home = &mm;
    MediaPanels out;

    // ---- music
    {
        GameObject& p = fullPanel("CanvasMP3", canvas, kClear);
        GameObject& col = sideColumn("KolomMusik", &p.transform(), 600.f);
        Transform* c = &col.transform();
        textAt("JudulMusik", c, "MUSIK", 46, kGold, {0.f, 1.f}, {520.f, 64.f}, {40.f, -56.f}, TextAnchor::MiddleLeft);
        GameObject& now = card("KartuLagu", c, {0.f, 1.f}, {520.f, 150.f}, {40.f, -130.f}, kCard);
        textAt("Keterangan", &now.transform(), "SEDANG DIPUTAR", 16, kSoft, {0.f, 1.f}, {480.f, 26.f}, {20.f, -10.f},
               TextAnchor::MiddleLeft);
        Text& name = textAt("NamaLagu", &now.transform(), "", 30, Color::white(), {0.f, 1.f}, {480.f, 44.f},
                            {20.f, -38.f}, TextAnchor::MiddleLeft);
        Text& path = textAt("JalurLagu", &now.transform(), "", 15, kSoft, {0.f, 1.f}, {480.f, 24.f}, {20.f, -86.f},
                            TextAnchor::MiddleLeft);
        Text& dir = textAt("FolderLagu", &now.transform(), "", 15, kSoft, {0.f, 1.f}, {480.f, 24.f}, {20.f, -112.f},
                           TextAnchor::MiddleLeft);
        for (Text* t : {&name, &path, &dir}) t->horizontalOverflow = HorizontalWrapMode::Wrap;

        MP3Manager& m = musicPlayer();
        MP3Manager* mp = &m;
        // The five buttons share this row. Their widths of 90, 140, 110, 80 and 60 with gaps of 10
        // give the starts 40, 140, 290, 410 and 500, and the row ends at 560, level with the 520
        // wide card above.
        const float y = -300.f;
        btn("TombolSebelum", c, "|<", {0.f, 1.f}, {90.f, 64.f}, {40.f, y}, kGrey, [mp] { mp->PreSong(); }, 26);
        btn("TombolPutar", c, "PUTAR", {0.f, 1.f}, {140.f, 64.f}, {140.f, y}, kPlay, [mp] { mp->Play(); }, 24);
        btn("TombolJedaMusik", c, "JEDA", {0.f, 1.f}, {110.f, 64.f}, {290.f, y}, kBlue, [mp] { mp->Pause(); });
        btn("TombolStopMusik", c, "STOP", {0.f, 1.f}, {80.f, 64.f}, {410.f, y}, kRed, [mp] { mp->Stop(); }, 20);
        btn("TombolBerikut", c, ">|", {0.f, 1.f}, {60.f, 64.f}, {500.f, y}, kGrey, [mp] { mp->NextSong(); }, 26);
        textAt("LabelVolume", c, "Volume", 20, kSoft, {0.f, 1.f}, {140.f, 36.f}, {40.f, -384.f}, TextAnchor::MiddleLeft);
        // Read from the kept player, so the slider opens where the player left it and not at a
        // fixed value: 0.7 for a player just created, or full volume if it has no source.
        const float vol = m.audioSource ? m.audioSource->volume : 1.f;
        Slider& volume = volumeSlider(c, {190.f, -384.f}, vol);

        GameObject& bars = card("KartuSpektrum", c, {0.f, 1.f}, {520.f, 130.f}, {40.f, -436.f}, kCard);
        SpectrumBars& sb = SpectrumBars::Create(&bars.transform(), 32, {480.f, 110.f}, kPlay);
        sb.GetComponent<RectTransform>()->anchoredPosition = {0.f, 10.f};
        sb.source = m.audioSource;

        // The click does nothing yet, because the dialog doesn't exist at this point.
        // buildFileDialogs adds the real listener through out.musicOpen.
        GameObject& open = btn("TombolBukaMusik", c, "PILIH LAGU", {0.f, 0.f}, {255.f, 60.f}, {40.f, 40.f}, kBlue, [] {}, 22);
        btn("TombolKembaliMusik", c, "KEMBALI", {0.f, 0.f}, {255.f, 60.f}, {305.f, 40.f}, kGrey, [home] { home->TombolHome(); });

        // The player can be older than this menu and still refer to the widgets of the one before,
        // so every text, the slider and the bars are pointed at the new ones here. ShowKept()
        // comes after that, so that what it shows lands in this menu.
        m.FileName = name;
        m.FilePath = path;
        m.FileDir = dir;
        m.volumeSlider = volume;
        m.simpleSpectrum = sb.gameObject();
        m.ShowKept();
        p.SetActive(false);
        mm.CanvasMP3 = p;
        out.music = &m;
        out.musicOpen = &open;
    }

    // ---- gallery
    {
        GameObject& p = fullPanel("CanvasGallery", canvas, Color(0.05f, 0.07f, 0.11f, 1.f));  // opaque: home lies beneath
        Transform* t = &p.transform();
        textAt("JudulGaleri", t, "GALERI", 46, kGold, {0.f, 1.f}, {520.f, 64.f}, {40.f, -56.f}, TextAnchor::MiddleLeft);
        GameObject& frame = card("BingkaiGambar", t, {0.5f, 0.5f}, {724.f, 416.f}, {0.f, 34.f}, kCard);
        GameObject& pic = CreateWidget("Gambar", &frame.transform());
        // 704 by 396 is 16:9 (44 times 16 and 44 times 9), and the frame is 20 larger each way,
        // for a border of 10. Pictures of another shape keep their proportions inside it.
        place(pic, {0.5f, 0.5f}, {704.f, 396.f}, {0.f, 0.f});
        Image& img = pic.AddComponent<Image>();
        img.preserveAspect = true;
        img.color = Color(1.f, 1.f, 1.f, 0.f);  // nothing until a picture shows
        img.raycastTarget = false;
        Text& empty = textAt("GaleriKosong", &frame.transform(), "Belum ada foto. Tekan FOTO saat bermain.", 24, kSoft,
                             {0.5f, 0.5f}, {700.f, 60.f}, {0.f, 0.f});
        Text& folder = textAt("DataPath", t, "", 16, kSoft, {0.f, 1.f}, {800.f, 24.f}, {42.f, -104.f}, TextAnchor::MiddleLeft);
        Text& file = textAt("UrlFile", t, "", 16, Color::white(), {0.5f, 0.f}, {900.f, 24.f}, {0.f, 146.f});
        // The component sits on the panel itself, so it is switched on and off together with it.
        // The video manager further down is on an object of its own.
        ScreenshotPreview& g = p.AddComponent<ScreenshotPreview>();
        ScreenshotPreview* gp = &g;
        g.canvas = pic;
        g.dataPath = folder;
        g.urlFile = file;
        g.emptyNote = empty.gameObject();
        btn("TombolSebelumGambar", t, "<", {0.f, 0.5f}, {80.f, 120.f}, {40.f, 34.f}, kGrey, [gp] { gp->PreviousPicture(); }, 40);
        btn("TombolBerikutGambar", t, ">", {1.f, 0.5f}, {80.f, 120.f}, {-40.f, 34.f}, kGrey, [gp] { gp->NextPicture(); }, 40);
        btn("TombolShare", t, "BAGIKAN", {0.f, 0.f}, {200.f, 60.f}, {40.f, 30.f}, kBlue, [gp] { gp->TombolShare(); });
        btn("TombolShareWA", t, "WHATSAPP", {0.f, 0.f}, {200.f, 60.f}, {250.f, 30.f}, kGreen, [gp] { gp->TombolShareWA(); });
        btn("TombolShareIG", t, "INSTAGRAM", {0.f, 0.f}, {200.f, 60.f}, {460.f, 30.f}, kRed, [gp] { gp->TombolShareIG(); });
        // The frame for the next screenshots.
        textAt("LabelBingkai", t, "Bingkai foto", 18, kSoft, {1.f, 1.f}, {300.f, 28.f}, {-40.f, -30.f}, TextAnchor::MiddleRight);
        // The chosen one is marked in orange, as the settings mark theirs.
        const char* labels[] = {"TANPA", "1", "2", "3"};
        // The list is shared because each button's handler copies mark before the later buttons
        // exist. A plain copy would leave the first button with an empty list; the shared one lets
        // it see all four, and it lives on after this function returns.
        auto marks = std::make_shared<std::vector<Ref<Image>>>();
        // Repaints the whole row each time, so the previous choice turns grey without being
        // remembered. A number outside 0 to 3 leaves all of them grey.
        auto mark = [marks](int chosen) {
            for (size_t k = 0; k < marks->size(); ++k)
                if (Image* im = (*marks)[k].get()) im->color = static_cast<int>(k) == chosen ? kPlay : kGrey;
        };
        for (int i = 0; i < 4; ++i) {
            const std::string n = "PilihTemplate" + std::to_string(i);
            // The offsets are counted back from the right: button 3 is at -40, 2 at -114 and 1 at
            // -188, a step of 74 for a width of 64 and a gap of 10. Button 0 is 46 wider, so it
            // moves that much further, from -262 to -308.
            GameObject& b = btn(n.c_str(), t, labels[i], {1.f, 1.f}, {i == 0 ? 110.f : 64.f, 48.f},
                                {-40.f - static_cast<float>(3 - i) * 74.f - (i == 0 ? 46.f : 0.f), -64.f}, kGrey,
                                [home, i, mark] {
                                    // The manager gets the choice first, then the row is repainted
                                    // to match.
                                    home->PilihTemplate(i);
                                    mark(i);
                                }, 18);
            // Added in loop order, because mark compares the position in this list with the
            // template's number.
            marks->push_back(b.GetComponent<Image>());
        }
        // Shows the stored choice, or "TANPA" when nothing is stored. It has to follow the loop:
        // before it the list is empty and nothing would be coloured.
        mark(PersistentStore::GetInt(Keys::Template, 0));
        btn("TombolKembaliGaleri", t, "KEMBALI", {1.f, 0.f}, {220.f, 60.f}, {-40.f, 30.f}, kGrey, [home] { home->TombolHome(); });
        Text& note = textAt("CatatanBagikan", t, "", 18, kGold, {0.5f, 0.f}, {900.f, 28.f}, {0.f, 108.f});
        // The note starts hidden, and the gallery gets it through g.note.
        note.gameObject().SetActive(false);
        g.note = note;
        out.gallery = &g;
        out.galleryEmpty = &empty;
        p.SetActive(false);
        mm.CanvasGallery = p;
    }

    // ---- video: the screen on the right, the controls in the column
    {
        GameObject& p = fullPanel("CanvasVideo", canvas, kClear);
        GameObject& col = sideColumn("KolomVideo", &p.transform(), 600.f);
        Transform* c = &col.transform();
        textAt("JudulVideo", c, "VIDEO", 46, kGold, {0.f, 1.f}, {520.f, 64.f}, {40.f, -56.f}, TextAnchor::MiddleLeft);
        GameObject& now = card("KartuVideo", c, {0.f, 1.f}, {520.f, 150.f}, {40.f, -130.f}, kCard);
        textAt("Keterangan", &now.transform(), "VIDEO", 16, kSoft, {0.f, 1.f}, {480.f, 26.f}, {20.f, -10.f},
               TextAnchor::MiddleLeft);
        Text& name = textAt("NamaVideo", &now.transform(), "", 30, Color::white(), {0.f, 1.f}, {480.f, 44.f},
                            {20.f, -38.f}, TextAnchor::MiddleLeft);
        Text& path = textAt("JalurVideo", &now.transform(), "", 15, kSoft, {0.f, 1.f}, {480.f, 24.f}, {20.f, -86.f},
                            TextAnchor::MiddleLeft);
        Text& dir = textAt("FolderVideo", &now.transform(), "", 15, kSoft, {0.f, 1.f}, {480.f, 24.f}, {20.f, -112.f},
                           TextAnchor::MiddleLeft);

        // The screen: black until a picture comes.
        GameObject& screenBack = CreateWidget("LayarVideo", &p.transform());
        // The column is 600 wide, so a start of 620 leaves 20 between it and the screen. 640 by
        // 360 is 16:9.
        place(screenBack, {0.f, 0.5f}, {640.f, 360.f}, {620.f, 20.f});
        screenBack.AddComponent<Image>().color = Color(0.f, 0.f, 0.f, 1.f);
        GameObject& screen = CreateWidget("Gambar", &screenBack.transform());
        screen.GetComponent<RectTransform>()->Stretch();
        RawImage& raw = screen.AddComponent<RawImage>();
        raw.raycastTarget = false;

        // The player is not a child of the panel, so hiding the panel doesn't switch it off.
        // Unlike the music player it isn't kept across scenes, so each menu makes a new one.
        GameObject& playerGo = GameObject::Create("PemutarVideo");
        AudioSource& a = playerGo.AddComponent<AudioSource>();
        a.playOnAwake = false;
        a.spatialBlend = 0.f;
        VideoPlayer& vp = playerGo.AddComponent<VideoPlayer>();
        // One video feeds two outputs: its pictures go to the raw image and its sound to the audio
        // source, the same source the manager and the spectrum bars use.
        vp.targetImage = raw;
        vp.audioTarget = a;
        VideoManager& vm = playerGo.AddComponent<VideoManager>();
        VideoManager* v = &vm;
        vm.audioSource = a;
        vm.videoPlayer = vp;
        vm.FileName = name;
        vm.FilePath = path;
        vm.FileDir = dir;

        const float y = -300.f;
        btn("TombolSebelumVideo", c, "|<", {0.f, 1.f}, {90.f, 64.f}, {40.f, y}, kGrey, [v] { v->PreSong(); }, 26);
        btn("TombolPutarVideo", c, "PUTAR", {0.f, 1.f}, {140.f, 64.f}, {140.f, y}, kPlay, [v] { v->PlayVideo(); }, 24);
        // One button both pauses and resumes here, while the music panel has PUTAR and JEDA call
        // separate methods.
        btn("TombolJedaVideo", c, "II / >", {0.f, 1.f}, {110.f, 64.f}, {290.f, y}, kBlue, [v] { v->PlayPause(); });
        btn("TombolStopVideo", c, "STOP", {0.f, 1.f}, {80.f, 64.f}, {410.f, y}, kRed, [v] { v->StopVideo(); }, 20);
        btn("TombolBerikutVideo", c, ">|", {0.f, 1.f}, {60.f, 64.f}, {500.f, y}, kGrey, [v] { v->NextSong(); }, 26);
        textAt("LabelVolume", c, "Volume", 20, kSoft, {0.f, 1.f}, {140.f, 36.f}, {40.f, -384.f}, TextAnchor::MiddleLeft);
        // This player is new with each menu, so there is no earlier volume to read back and the
        // slider starts at full.
        vm.volumeSlider = volumeSlider(c, {190.f, -384.f}, 1.f);
        GameObject& bars = card("KartuSpektrum", c, {0.f, 1.f}, {520.f, 130.f}, {40.f, -436.f}, kCard);
        SpectrumBars& sb = SpectrumBars::Create(&bars.transform(), 32, {480.f, 110.f}, kBlue);
        sb.GetComponent<RectTransform>()->anchoredPosition = {0.f, 10.f};
        sb.source = a;
        vm.simpleSpectrum = sb.gameObject();
        // Empty for now, like the music panel's button; buildFileDialogs adds the listener.
        GameObject& open = btn("TombolBukaVideo", c, "PILIH VIDEO", {0.f, 0.f}, {255.f, 60.f}, {40.f, 40.f}, kBlue, [] {}, 22);
        btn("TombolKembaliVideo", c, "KEMBALI", {0.f, 0.f}, {255.f, 60.f}, {305.f, 40.f}, kGrey, [home, v] {
            // Stopped before leaving, because the player lives outside the panel and hiding the
            // panel alone wouldn't end the video.
            v->StopVideo();
            home->TombolHome();
        });
        p.SetActive(false);
        mm.CanvasVideo = p;
        out.video = &vm;
        out.videoOpen = &open;
    }
    return out;
}

// Adds a file dialog for music and one for video, each independent of the other: a half whose
// manager or open button is null is skipped. It relies on the text references that
// buildMediaPanels put into the managers.
void buildFileDialogs(const MediaPanels& panels, Transform* canvas) {
    if (panels.music && panels.musicOpen) {
        FileBrowserPanel& d = FileBrowserPanel::Create(canvas);
        d.gameObject().setName("FileBrowserMusik");
        // On an object that stays active: the dialog's own waits hidden until it opens.
        BrowserMP3& b = CreateWidget("BrowserMP3", canvas).AddComponent<BrowserMP3>();
        b.dialog = d;
        MP3Manager* m = panels.music;
        FileBrowser& fb = d.browser();
        // The dialog writes into the very texts the manager shows and reads, so the chosen path
        // reaches the player through the panel's own labels.
        fb.outName = m->FileName;
        fb.outPath = m->FilePath;
        fb.outFolder = m->FileDir;
        // The dialog writes the file's name with its extension; the panel shows the song's name.
        fb.onClosed = [m](bool chosen) {
            // Only a real choice loads a song; closing the dialog without one leaves the current
            // song alone. The path is read back from the manager at that moment, after the dialog
            // has filled it in.
            if (chosen) m->setSongPath_Change(m->filePath());
        };
        FileBrowserPanel* dp = &d;
        // Joins the button's empty handler with the real one. fileDir() is asked at each click and
        // not now, so the dialog opens in the folder that is current then.
        if (Button* open = panels.musicOpen->GetComponent<Button>())
            open->onClick.AddListener([dp, m] { dp->Show(m->fileDir()); });
    }
    // The same wiring for video. It has its own dialog and its own browser object, so the two
    // choices never write into each other's texts.
    if (panels.video && panels.videoOpen) {
        FileBrowserPanel& d = FileBrowserPanel::Create(canvas);
        d.gameObject().setName("FileBrowserVideo");
        BrowserVideo& b = CreateWidget("BrowserVideo", canvas).AddComponent<BrowserVideo>();
        b.dialog = d;
        VideoManager* v = panels.video;
        FileBrowser& fb = d.browser();
        fb.outName = v->FileName;
        fb.outPath = v->FilePath;
        fb.outFolder = v->FileDir;
        // As with music, a cancelled dialog changes nothing, and a chosen file is passed on by its
        // path.
        fb.onClosed = [v](bool chosen) {
            if (chosen) v->setSongPath_Change(v->filePath());
        };
        FileBrowserPanel* dp = &d;
        if (Button* open = panels.videoOpen->GetComponent<Button>())
            open->onClick.AddListener([dp, v] { dp->Show(v->fileDir()); });
    }
}

}  // namespace lj::content::menu

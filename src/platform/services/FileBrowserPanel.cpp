/*
 * Builds the dialog's widgets once and then uses them as a view of the browser's state. Clicks,
 * keys and the wheel change browser_ or scroll_, and refreshView copies the result into the same
 * eleven row widgets, whichever part of the list they show. A row's number becomes an entry's
 * index by adding scroll_, so both sides must use the same scroll_. Once the browser reports
 * itself closed, the panel hides instead of drawing again.
 */
#include "platform/services/FileBrowserPanel.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace lj {
namespace {

const Color kBack(0.04f, 0.05f, 0.08f, 1.f);  // opaque: the panel it opened from lies beneath
const Color kRow(0.1f, 0.13f, 0.19f, 0.9f);
const Color kRowOn(0.96f, 0.62f, 0.08f, 0.95f);
const Color kSoftText(0.78f, 0.83f, 0.9f, 1.f);
const Color kButton(0.14f, 0.42f, 0.78f, 0.95f);
const Color kGreyButton(0.28f, 0.3f, 0.35f, 0.95f);

// The widget must already carry a RectTransform, since the pointer is used unchecked.
RectTransform& at(GameObject& g, const Vector2& anchor, const Vector2& size, const Vector2& offset) {
    RectTransform& rt = *g.GetComponent<RectTransform>();
    rt.Anchor(anchor, size, offset);
    return rt;
}

// The text takes no raycasts, so a click on the words reaches the button or row behind them.
Text& label(const char* name, Transform* parent, const std::string& s, int size, const Color& c,
            TextAnchor align = TextAnchor::MiddleLeft) {
    GameObject& g = CreateWidget(name, parent);
    g.GetComponent<RectTransform>()->Stretch();
    g.GetComponent<RectTransform>()->sizeDelta = {-24.f, 0.f};
    Text& t = g.AddComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = c;
    t.alignment = align;
    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    t.raycastTarget = false;
    return t;
}

// The label is the button's first child. Create finds it again with GetChild(0), so no other child
// may be put before it.
Button& button(const char* name, Transform* parent, const std::string& s, const Vector2& anchor, const Vector2& size,
               const Vector2& offset, const Color& c, std::function<void()> fn) {
    GameObject& g = CreateWidget(name, parent);
    at(g, anchor, size, offset);
    g.AddComponent<Image>().color = c;
    Button& b = g.AddComponent<Button>();
    b.onClick.AddListener(std::move(fn));
    label("Teks", &g.transform(), s, 20, Color::white(), TextAnchor::MiddleCenter);
    return b;
}

}  // namespace

// The handlers hold a plain pointer to the panel, so they must not run after the component is
// gone. Their widgets sit under its own root object.
FileBrowserPanel& FileBrowserPanel::Create(Transform* canvas) {
    GameObject& root = CreateWidget("FileBrowser", canvas);
    root.GetComponent<RectTransform>()->Stretch();
    root.AddComponent<Image>().color = kBack;  // takes the taps meant for what lies below
    FileBrowserPanel& p = root.AddComponent<FileBrowserPanel>();
    FileBrowserPanel* self = &p;
    Transform* r = &root.transform();

    GameObject& title = CreateWidget("Judul", r);
    at(title, {0.f, 1.f}, {900.f, 56.f}, {32.f, -16.f});
    label("Teks", &title.transform(), "Pilih berkas", 34, Color(1.f, 0.84f, 0.3f, 1.f));

    // Quick links down the left.
    GameObject& links = CreateWidget("Pintasan", r);
    at(links, {0.f, 1.f}, {240.f, 520.f}, {32.f, -92.f});
    // Four fixed slots, 66 units apart: 56 for the button and 10 for the gap. The handler looks
    // its link up when pressed, so links added or cleared after Create are followed, and a slot
    // without a link does nothing.
    for (int i = 0; i < 4; ++i) {
        Button& b = button("Pintasan", &links.transform(), "", {0.f, 1.f}, {240.f, 56.f},
                           {0.f, -static_cast<float>(i) * 66.f}, kGreyButton, [self, i] {
                               const auto& q = self->browser_.quickLinks();
                               if (static_cast<size_t>(i) < q.size()) {
                                   self->browser_.Open(q[static_cast<size_t>(i)].path);
                                   self->scroll_ = 0;
                                   self->refreshView();
                               }
                           });
        p.links_.push_back(b.gameObject().transform().GetChild(0)->gameObject().GetComponent<Text>());
    }

    // The folder's path with the way up.
    button("TombolAtas", r, "..", {0.f, 1.f}, {70.f, 48.f}, {300.f, -96.f}, kGreyButton, [self] {
        self->browser_.Up();
        self->scroll_ = 0;
        self->refreshView();
    });
    GameObject& path = CreateWidget("Folder", r);
    at(path, {0.f, 1.f}, {880.f, 48.f}, {380.f, -96.f});
    path.AddComponent<Image>().color = kRow;
    p.path_ = label("Teks", &path.transform(), "", 20, kSoftText);

    // The list.
    GameObject& list = CreateWidget("Daftar", r);
    // Eleven rows at 42 units make the list 462 high; a row is 38 high, which leaves a gap of 4.
    at(list, {0.f, 1.f}, {960.f, static_cast<float>(kRows) * 42.f}, {300.f, -156.f});
    for (int i = 0; i < kRows; ++i) {
        GameObject& row = CreateWidget("Baris", &list.transform());
        at(row, {0.f, 1.f}, {960.f, 38.f}, {0.f, -static_cast<float>(i) * 42.f});
        Image& img = row.AddComponent<Image>();
        img.color = kRow;
        // The handler passes the widget's place on the screen, not an entry; clickRow adds the
        // scroll.
        row.AddComponent<Button>().onClick.AddListener([self, i] { self->clickRow(i); });
        p.rows_.push_back({img, label("Teks", &row.transform(), "", 20, Color::white())});
    }
    GameObject& empty = CreateWidget("Kosong", &list.transform());
    at(empty, {0.5f, 0.5f}, {900.f, 60.f}, {0.f, 0.f});
    p.empty_ = label("Teks", &empty.transform(), "", 22, kSoftText, TextAnchor::MiddleCenter);

    // The name field, the filter, confirm and cancel along the bottom.
    GameObject& name = CreateWidget("NamaBerkas", r);
    at(name, {0.f, 0.f}, {440.f, 52.f}, {300.f, 24.f});
    name.AddComponent<Image>().color = kRow;
    p.name_ = label("Teks", &name.transform(), "", 22, Color::white());
    Button& filter = button("Filter", r, "", {0.f, 0.f}, {136.f, 52.f}, {752.f, 24.f}, kGreyButton, [self] {
        const int n = static_cast<int>(self->browser_.filters().size());
        // Steps to the next filter and wraps round: with three filters, 2 goes to (2 + 1) % 3 = 0.
        // The check avoids a remainder by zero when there are no filters.
        if (n > 0) self->browser_.SetFilter((self->browser_.activeFilter() + 1) % n);
        self->scroll_ = 0;
        self->refreshView();
    });
    p.filter_ = filter.gameObject().transform().GetChild(0)->gameObject().GetComponent<Text>();
    button("TombolPilihBerkas", r, "PILIH", {1.f, 0.f}, {170.f, 52.f}, {-210.f, 24.f}, kRowOn, [self] {
        // False means that the dialog stays open, perhaps in another folder, so the view is drawn
        // again.
        if (self->browser_.Confirm()) self->Hide();
        else self->refreshView();
    });
    button("TombolBatalBerkas", r, "BATAL", {1.f, 0.f}, {170.f, 52.f}, {-24.f, 24.f}, kButton, [self] {
        self->browser_.Cancel();
        self->Hide();
    });
    root.SetActive(false);
    return p;
}

void FileBrowserPanel::Show(const std::string& folder) {
    // This comes first because refreshView draws from the entries the browser holds by then.
    FileDialog::Show(folder);
    scroll_ = 0;
    refreshView();
}

void FileBrowserPanel::refreshView() {
    const auto& e = browser_.entries();
    // Clamped here so that callers may leave scroll_ out of range. 30 entries allow 0 to 19; with
    // 5, 5 - 11 is negative and becomes 0. The size is made an int first, because an unsigned
    // subtraction would wrap.
    scroll_ = std::clamp(scroll_, 0, std::max(0, static_cast<int>(e.size()) - kRows));
    for (int i = 0; i < kRows; ++i) {
        const int idx = scroll_ + i;
        Row& row = rows_[static_cast<size_t>(i)];
        const bool has = idx < static_cast<int>(e.size());
        row.back->gameObject().SetActive(has);
        // A row past the end is hidden and keeps its old text until an entry falls on it again.
        if (!has) continue;
        const auto& en = e[static_cast<size_t>(idx)];
        if (Text* t = row.label.get()) t->text = en.folder ? "[" + en.name + "]" : en.name;
        if (Image* b = row.back.get()) b->color = idx == browser_.selected ? kRowOn : kRow;
    }
    if (Text* t = empty_.get())
        t->text = !browser_.problem().empty() ? "Folder tidak dapat dibuka" : e.empty() ? "Folder kosong" : "";
    if (Text* t = path_.get()) t->text = browser_.folder();
    if (Text* t = name_.get()) t->text = browser_.name;
    const auto& f = browser_.filters();
    // The index is clamped to the filter list, so one that is out of range cannot read past its
    // end.
    if (Text* t = filter_.get())
        t->text = f.empty() ? "Semua berkas" : f[static_cast<size_t>(std::clamp(browser_.activeFilter(), 0,
                                                                                 static_cast<int>(f.size()) - 1))].name;
    const auto& q = browser_.quickLinks();
    for (size_t i = 0; i < links_.size(); ++i) {
        Text* t = links_[i].get();
        if (!t) continue;
        // The label's parent is the button, so this hides the whole slot. With two links, slots 2
        // and 3 disappear.
        t->gameObject().transform().parent()->gameObject().SetActive(i < q.size());
        if (i < q.size()) t->text = q[i].name;
    }
}

// The first click selects. A second click on the same entry within 0.4 seconds activates it, and
// so does a click at any later time on a folder that is already selected; a file needs the quick
// pair.
void FileBrowserPanel::clickRow(int row) {
    const int idx = scroll_ + row;
    const float now = Time::unscaledTime();
    // Compares entry indexes, not rows: with scroll_ at 5, row 2 is entry 7. Two quick clicks on
    // one widget with a scroll between them are therefore not a double click.
    const bool twice = idx == lastClickRow_ && now - lastClick_ < 0.4f;
    lastClick_ = now;
    lastClickRow_ = idx;
    if (twice || (idx == browser_.selected && idx >= 0 &&
                  browser_.entries()[static_cast<size_t>(idx)].folder)) {
        browser_.Activate(idx);
        if (browser_.closed()) {
            Hide();
            return;
        }
        // Activate may have entered another folder, whose list is shown from the top.
        scroll_ = 0;
    } else {
        browser_.Select(idx);
    }
    refreshView();
}

// Scrolls by the least that brings the selection into view. With scroll_ at 0, entry 15 gives 15 -
// 11 + 1 = 5, so entries 5 to 15 show. A selection of -1 sets scroll_ to -1, which refreshView
// brings back to 0.
void FileBrowserPanel::keepSelectionVisible() {
    if (browser_.selected < scroll_) scroll_ = browser_.selected;
    if (browser_.selected >= scroll_ + kRows) scroll_ = browser_.selected - kRows + 1;
}

// The frame's changes are gathered in one flag and drawn once at the end. The paths that close the
// dialog return before that.
void FileBrowserPanel::Update() {
    if (!shown_) return;
    bool changed = false;
    if (Input::GetKeyDown("down")) browser_.Move(1), changed = true;
    if (Input::GetKeyDown("up")) browser_.Move(-1), changed = true;
    if (Input::GetKeyDown("page down")) browser_.Move(kRows), changed = true;
    if (Input::GetKeyDown("page up")) browser_.Move(-kRows), changed = true;
    // Done for the keys only, before the wheel is read, so the wheel may scroll the selection out
    // of sight.
    if (changed) keepSelectionVisible();
    // The clamp limits one step to 300 rows and keeps the conversion to int in range; refreshView
    // then fits scroll_ to the list.
    if (const float wheel = Input::mouseScrollDelta(); wheel != 0.f) {
        // Three rows a notch; away from the player goes up the list.
        scroll_ -= static_cast<int>(std::lround(std::clamp(wheel, -100.f, 100.f) * 3.f));
        changed = true;
    }
    if (Input::GetKeyDown("backspace")) {
        browser_.Up();
        scroll_ = 0;
        changed = true;
    }
    if (Input::GetKeyDown("return")) {
        // A selected entry goes before the name field; without one, Enter confirms what the field
        // holds.
        if (browser_.selected >= 0) browser_.Activate(browser_.selected);
        else browser_.Confirm();
        if (browser_.closed()) {
            Hide();
            return;
        }
        scroll_ = 0;
        changed = true;
    }
    if (Input::GetKeyDown("escape")) {
        browser_.Cancel();
        Hide();
        return;
    }
    if (changed) refreshView();
}

}  // namespace lj

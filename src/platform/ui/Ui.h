#pragma once
// Every widget of the user interface in one include.
//
// A builder makes a canvas and hangs widgets under it; each widget is an object with a
// RectTransform and the components it needs:
//
//   GameObject& canvas = GameObject::Create("Canvas");
//   canvas.AddComponent<Canvas>();                          // 1280 x 720 reference
//   GameObject& play = CreateWidget("TombolPlay", &canvas.transform());
//   play.GetComponent<RectTransform>()->Anchor({1.f, 0.f}, {200.f, 80.f}, {-20.f, 20.f});
//   play.AddComponent<Image>().sprite = buttonSprite;
//   play.AddComponent<Button>().onClick.AddListener([menu] { menu->TombolPlay(); });
//
// Siblings draw in order (later ones on top and hit first). A canvas group fades and
// gates a subtree; at alpha 0 it still takes pointers. Input reaches the widgets through
// UiSystem's pointer entry points; the frame lays everything out before Start/Update
// and draws the list in its rendering step once a renderer (GlUiRenderer) is set.
#include "platform/ui/Canvas.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

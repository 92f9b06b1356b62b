#pragma once
// The camera of the trip's full-screen route map: it remembers where the player started,
// the origin city and the destination city (from the store), and glides there when the
// map's buttons are pressed, or jumps to the player now. Every place keeps the camera's
// own height, so moving between them never zooms.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"

#include <string_view>

class CamMapManager : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> MapCam;  // hidden on the first frame
    lj::Ref<lj::GameObject> player;
    lj::Ref<lj::GameObject> Jakarta, Bandung, Semarang, Solo, Yogyakarta, Surabaya, Malang, Banyuwangi;
    lj::Vector3 playerPosition;
    lj::Vector3 homePosition;
    lj::Vector3 tujuanPosition;

    void KeTengah();    // centre on the player now
    void MovePlayer();  // glide to where the player started
    void MoveHome();    // glide to the origin city
    void MoveTujuan();  // glide to the destination city

    // The marker of a city by its exact name; any other text (or none) is Jakarta's.
    lj::GameObject* CityMarker(std::string_view name) const;

    unsigned callbacks() const override { return 0; }
    void Start() override;

private:
    lj::Routine MoveFunction(lj::Vector3 target);
    lj::Vector3 atOwnHeight(const lj::GameObject* g) const;
};

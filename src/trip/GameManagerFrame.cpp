// The frame loop: the balance, the doors, the parking brake, then the sensors on the
// vehicle polled in a fixed order and their flags turned into chunk loads, buttons and
// panels.
#include "trip/GameManager.h"

#include "common/Keuangan.h"
#include "platform/core/Time.h"
#include "trip/KapalManager.h"
#include "trip/PenumpangManager.h"
#include "trip/PickupManager.h"
#include "trip/SpawnManager.h"
#include "trip/Tenggelam.h"
#include "vehicle/VehicleManager.h"

void GameManager::Update() {
    // 1. balance  2. doors  3. parking brake  4. chunk exit  5. cargo  6. passengers
    // 7. ferry  8. finish  9. sea  10. rewarded teleport
    Keuangan::LoadCurrency();
    if (lj::Text* u = Uang.get()) u->text = Keuangan::formatted(Keuangan::currency);

    SwingDoors(lj::Time::deltaTime());

    if (RemStatus)
        if (lj::VehiclePhysics* v = m_vehicle.get()) v->setHandbrakeInput(1.f);

    SensorSpawn();
    SensorPickup();
    SensorPenumpang();
    SensorKapal();

    if (VehicleManager* vm = vehicleManager.get()) {
        Finish = vm->Finish;
        if (Finish) {
            Show(PanelKontrol, false);
            Show(PanelFinish, true);
            Show(PanelTopMenu, false);
        }
    }

    if (VehicleManager* vm = vehicleManager.get()) {
        Laut = vm->Laut;
        if (Laut) {
            Show(PanelKontrol, false);
            // The bus goes under first; the panel comes once it has.
            Tenggelam* sink = tenggelam.get();
            lj::VehiclePhysics* v = m_vehicle.get();
            if (sink && v && v->body() && !sink->started()) sink->Begin(*v->body());
            if (!sink || !sink->started() || sink->sunk()) {
                Show(PanelFailed, true);
                // One return to the menu (and one interstitial), not one per frame of the wait.
                LaunchKeSceneAwal();
            }
        }
    }

    RewardedTeleport();
}

void GameManager::prePhysicsStep(float) {
    if (RemStatus)
        if (lj::VehiclePhysics* v = m_vehicle.get()) v->setHandbrakeInput(1.f);
}

void GameManager::SensorSpawn() {
    SpawnManager* sm = spawnManager.get();
    if (!sm) return;
    currentScene = sm->currentScene;
    nextScene = sm->nextScene;
    posisi = sm->posisi;
    loadingScene = sm->loadingScene;
    if (exitBlocked_ && !loadingScene) {
        exitBlocked_ = false;
        loadingSekali = true;
    }
    if (loadingScene && loadingSekali) {
        loadingSekali = false;
        startRoutine(LoadSceneSpawn(currentScene, nextScene));
    }
}

void GameManager::SensorPickup() {
    PickupManager* pm = pickupManager.get();
    if (!pm) return;
    Pickup = pm->Pickup;
    if (Pickup) {
        Show(ButtonPickup, true);
        Barang = pm->Barang;
        Tanda = pm->Tanda;
    } else {
        Show(ButtonPickup, false);
    }
}

void GameManager::SensorPenumpang() {
    PenumpangManager* pm = penumpangManager.get();
    if (!pm) return;
    Penumpang = pm->Penumpang;
    if (Penumpang) {
        Show(ButtonBukaPintu, true);
        Barang = pm->Barang;
        Tanda = pm->Tanda;
        daftarPenumpang = pm->daftarPenumpang;
    } else {
        Show(ButtonBukaPintu, false);
    }
}

void GameManager::SensorKapal() {
    KapalManager* km = kapalManager.get();
    if (!km) return;
    KapalBuka = km->KapalBuka;
    KapalTutup = km->KapalTutup;
    KapalMaju = km->KapalMaju;
    if (KapalMaju) {
        Show(ButtonKapal, true);
        Tanda = km->Tanda;
        Barang = km->Barang;
        waypointMover = Barang ? Barang->GetComponent<lj::WaypointMover>() : nullptr;
    } else if (KapalTutup) {
        if (lj::Animator* a = animPintu.get()) a->Play("Tutup");
    } else if (KapalBuka) {
        Show(ButtonPintuKapal, true);
        Tanda = km->Tanda;
        Barang = km->Barang;
        animPintu = Barang ? Barang->GetComponent<lj::Animator>() : nullptr;
    } else {
        Show(ButtonPintuKapal, false);
        Show(ButtonKapal, false);
    }
}

/*
 * Carries out the changes a garage vehicle can undergo: repainting its body, unlocking it and
 * counting an upgrade. The last two edit the shared record in place and then have the parent's
 * catalogue save, while a repaint touches neither.
 */
#include "game/economy/VehicleData.h"

#include <climits>

#include "game/economy/SaveLoadVehiclesData.h"
#include "platform/engine/registry_fields.h"

void VehicleInfo::describeRecord(pf::RecordBuilder<VehicleInfo>& b) {
  b.field("VehicleName", &VehicleInfo::VehicleName);
  b.field("AccelerationValue", &VehicleInfo::AccelerationValue);
  b.field("TopSpeedValue", &VehicleInfo::TopSpeedValue);
  b.field("BrakingValue", &VehicleInfo::BrakingValue);
  b.field("DownforceValue", &VehicleInfo::DownforceValue);
  b.field("SuspentionValue", &VehicleInfo::SuspentionValue);
  b.field("HandlingValue", &VehicleInfo::HandlingValue);
  b.field("Price", &VehicleInfo::Price);
  b.field("VehicleLocked", &VehicleInfo::VehicleLocked);
  b.field("UpgradeNo", &VehicleInfo::UpgradeNo);
  b.field("UpgradePrice", &VehicleInfo::UpgradePrice);
}

void VehicleData::ChangeColor(pf::Color color) {
  pf::SceneObject* body = bodyMaterial ? bodyMaterial.get() : objectPtr();
  if (!body) return;
  for (auto& b : body->behaviours()) {
    if (b->removed()) continue;
    const pf::OpInfo* op = b->classInfo().op("SetColor");
    // The operation is found by name, so no renderer type is needed here; the kind check passes
    // over a SetColor that takes some other argument.
    if (op && op->argKind == pf::Arg::Kind::Color) op->call(*b, pf::Arg::ofColor(color));
  }
}

void VehicleData::UnlockVehicle() {
  if (!info) return;
  info->VehicleLocked = false;
  saveCatalogue();
}

void VehicleData::SetUpgradeValues() {
  if (!info) return;
  if (info->UpgradeNo < INT32_MAX) ++info->UpgradeNo;  // a tampered file may hold the largest count
  saveCatalogue();
}

// Call it after the record is changed, since Save() gathers the children's records and writes them
// at once. Without a parent, or a catalogue on it, the change stays in memory.
void VehicleData::saveCatalogue() {
  if (pf::SceneObject* parent = object().parent())
    if (auto* catalogue = parent->get<SaveLoadVehiclesData>()) catalogue->Save();
}

void VehicleData::describe(pf::ClassBuilder<VehicleData>& c) {
  c.field("VehicleDetailImage", &VehicleData::VehicleDetailImage);
  c.field("bodyMaterial", &VehicleData::bodyMaterial);
  c.field("info", &VehicleData::info);
  c.op("ChangeColor", &VehicleData::ChangeColor);
  c.op("UnlockVehicle", &VehicleData::UnlockVehicle);
  c.op("SetUpgradeValues", &VehicleData::SetUpgradeValues);
}
PF_REGISTER(VehicleData)

#pragma once
// Built-in defaults of the setting records and the version rule that decides when stored data
// gives way to them. The settings pages' initialisers and the version pass of the settings load
// both come here.
#include "scroll/engine/SettingRecords.h"

// Writes the category's defaults over its data. The bit words are merged: HandsFreeOption and
// BoomerangFlag keep their undefined bits, ScrollStyle its bits from 0x800 up.
void WriteWheelBoosterDefaults(WheelBoosterRecord* record);
void WriteSwitchDefaults(SwitchRecord* record);
void WriteHandsFreeDefaults(HandsFreeRecord* record);
void WriteOptionDefaults(OptionRecord* record);
void WriteBoomerangDefaults(BoomerangRecord* record);
// By the category of the head; 0 for a category outside 0-4 (nothing written).
int WriteCategoryDefaults(AppSetRecord* record);

// The version rule, one record each; 1, or 0 for a null record. A version whose low 16 bits
// are 0 zeroes the data first; otherwise data written by a recent enough version is kept. The
// record version becomes version in every case.
int SetWheelBoosterDefaults(WheelBoosterRecord* record, uint32_t version);
int SetSwitchDefaults(SwitchRecord* record, uint32_t version);
int SetHandsFreeDefaults(HandsFreeRecord* record, uint32_t version);
int SetOptionDefaults(OptionRecord* record, uint32_t version);
int SetBoomerangDefaults(BoomerangRecord* record, uint32_t version);

// Visits one record of the store's version pass: 0 when the record or the sheet is null,
// otherwise 1 after the rule of the record's category (a record of another category is left
// alone). record is a whole store record of its category's size. The store's enumeration
// callback, with the version as its value.
int SetRecordDefaults(void* record, intptr_t version, void* sheet);

// Low 16 bits of a record version from which stored data is kept.
constexpr uint32_t kKeepDataFrom = 256;
constexpr uint32_t kKeepBoomerangFrom = 2050;

#include "orbitrax/analysis/TypeNames.h"

#include <cstdio>

#include "orbitrax/analysis/AnalysisTypes.h"

namespace orbitrax::analysis {

namespace {

struct NamedType {
    uint16_t code;
    const char* name;
};

// TypeName searches this from the front, so the rows may stand in any order; of two rows with the
// same code the later one would never be found.
constexpr NamedType kTypeNames[] = {
    {EntryType::PAT, "PAT"},         {EntryType::CAT, "CAT"},           {EntryType::PMT, "PMT"},
    {EntryType::NIT, "NIT"},         {EntryType::TSDT, "TSDT"},         {EntryType::VIDEO, "VIDEO"},
    {EntryType::AUDIO, "AUDIO"},     {EntryType::AUDIO_AAC, "AUDIO_AAC"}, {EntryType::DATA, "DATA"},
    {EntryType::DATA_SECT, "DATA_SECT"}, {EntryType::DSM_CC, "DSM_CC"}, {EntryType::PCR, "PCR"},
    {EntryType::ECM_SECT, "ECM_SECT"}, {EntryType::ECM_PES, "ECM_PES"}, {EntryType::EMM_SECT, "EMM_SECT"},
    {EntryType::EMM_PES, "EMM_PES"}, {EntryType::PRI, "PRI"},
    {EntryType::SDT, "SDT"},         {EntryType::BAT, "BAT"},           {EntryType::EIT, "EIT"},
    {EntryType::RST, "RST"},         {EntryType::TDT, "TDT"},           {EntryType::ST, "ST"},
    {EntryType::TOT, "TOT"},         {EntryType::DIT, "DIT"},           {EntryType::SIT, "SIT"},
    {EntryType::MGT, "MGT"},         {EntryType::TVCT, "TVCT"},         {EntryType::CVCT, "CVCT"},
    {EntryType::RRT, "RRT"},         {EntryType::ATSC_EIT, "ATSC_EIT"}, {EntryType::CETT, "CETT"},
    {EntryType::EETT, "EETT"},       {EntryType::STT, "STT"},           {EntryType::PIT, "PIT"},
    {EntryType::AUDIO_AC3, "AUDIO_AC3"},
    {EntryType::LIT, "LIT"},         {EntryType::ERT, "ERT"},           {EntryType::ITT, "ITT"},
    {EntryType::PCAT, "PCAT"},       {EntryType::DCT, "DCT"},           {EntryType::DLT, "DLT"},
    {EntryType::SDTT, "SDTT"},       {EntryType::BIT, "BIT"},           {EntryType::NBIT, "NBIT"},
    {EntryType::LDT, "LDT"},         {EntryType::IIP, "IIP"},
    {EntryType::GHOST, "GHOST"},     {EntryType::ADFERR, "ADFERR"},     {EntryType::GARBAGE, "GARBAGE"},
    {EntryType::NULL_PACKET, "NULL"},
};

constexpr const char* kModulationTexts[] = {"Reserve/", "BPSK/", "QPSK(1/2)/", "QPSK(2/3)/",
                                            "QPSK(3/4)/", "QPSK(5/6)/", "QPSK(7/8)/", "TC8PSK/"};

}  // namespace

std::string TypeName(uint16_t type) {
    for (const NamedType& t : kTypeNames) {
        if (t.code == type) return t.name;
    }
    char buf[16];
    // Four lower-case hex digits with leading zeros: an unnamed 0x2A would give "#002a". A 16-bit
    // code needs no more than four, so text and terminator take 6 of the 16 bytes.
    std::snprintf(buf, sizeof buf, "#%04x", type);
    return buf;
}

uint16_t MapStreamType(uint8_t st, ts::StreamType standard) {
    using namespace EntryType;
    if (st == 0x00) return PRI;
    if (st == 0x01 || st == 0x02 || st == 0x10) return VIDEO;
    // AVC and HEVC came after the original table; a present-day stream is mostly these.
    if (st == 0x1B || st == 0x24) return VIDEO;
    if (st == 0x03 || st == 0x04) return AUDIO;
    if (st == 0x05) return DATA_SECT;
    if (st == 0x08 || (st >= 0x0A && st <= 0x0D)) return DSM_CC;
    if (st == 0x0F || st == 0x11) return AUDIO_AAC;  // ADTS and LATM AAC
    if (standard == ts::StreamType::Atsc) {
        if (st == 0x81) return AUDIO_AC3;
        if (st == 0x85) return PIT;
    }
    return DATA;
}

const char* ModulationText(uint8_t code) {
    return code < std::size(kModulationTexts) ? kModulationTexts[code] : "NONE/";
}

}  // namespace orbitrax::analysis

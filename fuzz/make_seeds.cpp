// Writes the seed corpus of every fuzz target from valid chunks made here, so no binary
// seed lives in the repository:  fuzz_make_seeds DIR  ->  DIR/TARGET/NAME
#include "core/persist/factory_bank_data.h"
#include "core/persist/rle.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/old_chunk_seeds.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::filesystem::path g_Dir;

void Seed(const char* target, const char* name, const uint8_t* data, int32_t size)
{
    std::filesystem::create_directories(g_Dir / target);
    std::ofstream out(g_Dir / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), size);
}

BankChunk g_Chunk;

BankChunk* Fresh()
{
    g_Chunk = {};
    return &g_Chunk;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    g_Dir = argv[1];
    ArpEngine* engine = Fuzz_FreshEngine();

    BankChunk* c = Fresh();
    Bank_GetChunk(engine, c);
    Seed("bank_set_chunk", "factory", c->data, c->length);
    Seed("host_set_state", "factory", c->data, c->length); // the host state is the bank chunk
    Seed("bank_set_chunk", "cut_in_program_3", c->data, 1446 + 546 * 3 + 200);

    c = Fresh();
    c->length = 8;
    std::memcpy(c->data, "tffp\0\0\1\0", 8);
    engine->BankParams[Par::NumPrograms] = -3; // five programs
    Bank_GetChunk(engine, c);
    Seed("bank_set_chunk", "prefixed_five_programs", c->data, c->length);

    engine = Fuzz_FreshEngine();
    for (int16_t p : {0, 49, 54})
    {
        c = Fresh();
        Program_GetChunk(engine, c, p);
        const std::string name = "program_" + std::to_string(p + 1);
        Seed("program_set_chunk", name.c_str(), c->data, c->length);
    }

    Seed("rle_expand", "factory", FactoryBankData, FactoryBankDataSize);
    const uint8_t small[] = {1, 0xF0, 0xF0, 1, 0xF0, 0x41, 0xFF, 0x41, 0xF0, 0x00, 0x00, 7};
    Seed("rle_expand", "runs", small, sizeof small);

    const char settings[] = "[SETTINGS]\r\nskin_index=3\r\ngui_size = 2\r\noctave_numbering=1\r\n"
                            "dummy_audio_outs_vst2=0\r\ndummy_audio_outs_vst3=1\r\n[PATH]\r\n"
                            "last_path=/home/me/banks/live set.fxb\r\n";
    Seed("settings_file", "crlf", reinterpret_cast<const uint8_t*>(settings), int32_t(sizeof settings - 1));
    const char skins[] = "// two skins\n[Night]\nbox_LineColorNrm = 0x92ADFE\nbox_FillColor=$C86B50\n"
                         "panels_SettingsPanelColor=0x0B0B48\n[Day]\ngui_BackColor=0xF4F6F9\n";
    Seed("skin_file", "two_skins", reinterpret_cast<const uint8_t*>(skins), int32_t(sizeof skins - 1));

    // A capacity byte, then a path: Café, a folder in Japanese, a four-byte character, a
    // Latin-1 byte and a sequence cut by the end.
    const char path[] = "\x20/home/me/Caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x8E\xB9 \xE9.fxb\xE6\x97";
    Seed("text_encoding", "path", reinterpret_cast<const uint8_t*>(path), int32_t(sizeof path - 1));

    Seeds_WriteOldChunks(g_Dir);
    return 0;
}

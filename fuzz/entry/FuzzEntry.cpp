// The libFuzzer entry of one target: the program fuzz_<name> is this file
// built with KOL_FUZZ_TARGET_NAME set to "<name>".
#include "targets/FuzzCheck.h"
#include "targets/Targets.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Warnings about refused input would drown the fuzzer's own output.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(quiet);
    if (!fuzzing::findTarget(KOL_FUZZ_TARGET_NAME)) {
        std::fprintf(stderr, "no fuzz target named %s\n", KOL_FUZZ_TARGET_NAME);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzzing::Target* const target = fuzzing::findTarget(KOL_FUZZ_TARGET_NAME);
    try {
        target->run(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const fuzzing::Violation& violation) {
        std::fprintf(stderr, "==fuzz_%s== invariant broken: %s\n", KOL_FUZZ_TARGET_NAME, violation.what());
        std::abort();
    }
    return 0;
}

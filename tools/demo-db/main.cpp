// kol-demo-db: writes the demo's product and FAQ databases from the fixture
// lists under demo/.
//
//   kol-demo-db [--products 3000] [--seed 1] [--fixtures DIR] [--product-db FILE] [--faq-db FILE]
//
// One size and seed give byte-identical files; the product-search benchmark
// asks for 50,000 products. At least one of the two outputs must be named.
#include "demo-db/FaqDatabase.h"
#include "demo-db/ProductDatabase.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Returns the exit status for a bad command line, 2, so that main can return the call itself; a
// failure while reading or writing gives 1 instead.
int usage(const char* message)
{
    std::fprintf(stderr,
                 "kol-demo-db: %s\nusage: kol-demo-db [--products N] [--seed S] [--fixtures DIR] "
                 "[--product-db FILE] [--faq-db FILE]\n",
                 message);
    return 2;
}

// Leaves out untouched when it returns false. The digits-only test matters because std::stoull
// would take "-1" and wrap it to a huge number. Nineteen digits reach at most 9999999999999999999,
// below the 64-bit limit of 18446744073709551615, so std::stoull cannot throw out of range here;
// the price is that 20-digit numbers are refused even when they would fit.
bool whole(const std::string& text, unsigned long long& out)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return false;
    out = std::stoull(text);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    demodb::ProductDatabaseOptions options;
    std::string fixtures = KOL_DEMO_SOURCE_DIR;
    std::string productDb;
    std::string faqDb;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so this test comes before the name is looked at: an unknown
        // word in last place is reported as missing its value.
        if (i + 1 >= argc) return usage(("missing the value of " + arg).c_str());
        // The next word is taken whatever it looks like: "--product-db --seed" names a file called
        // "--seed".
        const std::string value = argv[++i];
        unsigned long long n = 0;
        if (arg == "--products") {
            if (!whole(value, n)) return usage("--products takes a whole number");
            options.products = static_cast<std::size_t>(n);
        } else if (arg == "--seed") {
            if (!whole(value, n)) return usage("--seed takes a whole number");
            options.seed = n;
        } else if (arg == "--fixtures") {
            fixtures = value;
        } else if (arg == "--product-db") {
            productDb = value;
        } else if (arg == "--faq-db") {
            faqDb = value;
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    if (productDb.empty() && faqDb.empty()) return usage("name --product-db, --faq-db or both");

    // The product database comes first, so it stays written when the FAQ one then fails.
    try {
        if (!productDb.empty()) {
            demodb::writeProductDatabase(demodb::DemoFixtures::load(fixtures + "/products"), options, productDb);
            std::printf("wrote %s (%zu products, seed %llu)\n", productDb.c_str(), options.products,
                        static_cast<unsigned long long>(options.seed));
        }
        if (!faqDb.empty()) {
            demodb::writeFaqDatabase(demodb::readFaqFixture(fixtures + "/faq/faq.json"), faqDb);
            std::printf("wrote %s\n", faqDb.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kol-demo-db: %s\n", e.what());
        return 1;
    }
    return 0;
}

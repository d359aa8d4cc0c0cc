// Validation time of a chain of template files that each copy the next twice.
//
// Target (checked by reading the output, not asserted): time grows with the length
// of the chain, not with 2^length, and files_read is the chain's length plus one.
// A reader that read a template again for every reference took seconds at 16.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/content/ContentFolder.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Template.h"

namespace {

namespace fs = std::filesystem;

class ChainLink final : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<ChainLink>& type) {
    type.Name("BenchChainLink");
    type.Field<&ChainLink::Next>("Next");
  }

  std::vector<engine::TemplateRef> Next;
};
ENGINE_REGISTER_COMPONENT(ChainLink);

std::string Object(const std::string& name, int next, int length) {
  const std::string link = "{\"template\": \"T" + std::to_string(next) + "\"}";
  const std::string fields = next < length ? "\"Next\": [" + link + ", " + link + "]" : "";
  return "{\"name\": \"" + name + "\", \"components\": [{\"type\": \"BenchChainLink\", \"fields\": {" + fields + "}}]}";
}

void ValidateTemplateChain(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  const fs::path root = fs::temp_directory_path() / ("shoeshop-bench-content-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "templates");
  std::ofstream(root / "scenes" / "Shop.json") << "{\"objects\": [" << Object("Shop", 0, length) << "]}";
  for (int i = 0; i < length; ++i)
    std::ofstream(root / "templates" / ("T" + std::to_string(i) + ".json"))
        << "{\"objects\": [" << Object("T" + std::to_string(i), i + 1, length) << "]}";

  engine::content::ContentFolder content(root);
  std::size_t faults = 0;
  for (auto _ : state) faults += content.ValidateAll().size();
  if (faults != 0) state.SkipWithError("the chain did not validate");
  state.counters["files_read"] =
      benchmark::Counter(static_cast<double>(content.FilesRead()), benchmark::Counter::kAvgIterations);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}
BENCHMARK(ValidateTemplateChain)->DenseRange(4, 16, 4)->Unit(benchmark::kMillisecond);

} // namespace

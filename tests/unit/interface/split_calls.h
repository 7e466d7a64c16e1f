// Helpers of the tests that run split sessions as a host does: start one,
// call "split" and fetch each part with its exact length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parse_calls.h"
#include "x12.h"

namespace x12::testing {

// Purchase orders of the po850 fixture model, one group, `sets` sets whose
// sizes differ, so that no two neighbouring pieces share a length.
inline std::string PurchaseOrders(int sets) {
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1030*^*00501*000000001*0*T*:~"
      "GS*PO*SENDER*RECEIVER*20240115*1030*1*X*004010~";
  for (int n = 1; n <= sets; ++n) {
    const std::string number = std::to_string(1000 + n);
    x12 += "ST*850*" + number + "~BEG*00*SA*PO-" + number + "*20240115~";
    int segments = 3;
    for (int line = 0; line <= n % 4; ++line, ++segments) x12 += "PO1*" + std::to_string(line + 1) + "*1~";
    x12 += "SE*" + std::to_string(segments) + "*" + number + "~";
  }
  return x12 + "GE*" + std::to_string(sets) + "*1~IEA*1*000000001~";
}

inline std::int32_t StartSplit(std::string_view input, std::string_view config, std::int32_t mode = 1) {
  return start_split(reinterpret_cast<const std::uint8_t*>(input.data()), static_cast<std::int32_t>(input.size()),
                     mode, reinterpret_cast<const std::uint8_t*>(config.data()),
                     static_cast<std::int32_t>(config.size()));
}

struct SplitCall {
  std::int32_t code = -1;
  std::int32_t length = -1;
  std::int32_t json = -1;
  std::uint8_t done = 7;
};

inline SplitCall Split() {
  SplitCall call;
  call.code = split(&call.length, &call.json, &call.done);
  return call;
}

// get_result into a buffer of exactly `length` bytes; empty unless it gave 0.
inline std::int32_t GetResult(std::int32_t length, std::string& part) {
  part.assign(static_cast<std::size_t>(length > 0 ? length : 0), '#');
  const std::int32_t code = get_result(reinterpret_cast<std::uint8_t*>(part.data()), length);
  if (code != 0) part.clear();
  return code;
}

struct SplitRun {
  std::int32_t code = -1;     // of the call that ended or broke off the session
  std::vector<std::string> pieces;
  std::string last;           // the part of the call that reported done
  std::int32_t lastJson = -1;  // its json_length
};

// A whole session: start_split, then split and get_result until done.
inline SplitRun SplitAll(std::string_view input, std::string_view config, std::int32_t mode = 1) {
  SplitRun run;
  run.code = StartSplit(input, config, mode);
  while (run.code == 0) {
    const SplitCall call = Split();
    run.code = call.code;
    if (call.code != 0) break;
    std::string part;
    run.code = GetResult(call.length, part);
    if (run.code != 0) break;
    if (call.done) {
      run.last = std::move(part);
      run.lastJson = call.json;
      break;
    }
    run.pieces.push_back(std::move(part));
  }
  return run;
}

}  // namespace x12::testing

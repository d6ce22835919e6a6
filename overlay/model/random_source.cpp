/*
 * Serves both kinds of draw from one generator, seeded at construction, so each draw advances the
 * sequence the other sees.
 */
#include "overlay/model/random_source.h"

#include <random>

namespace orv {

namespace {

class MtRandom final : public RandomSource {
 public:
  MtRandom() : gen_(std::random_device{}()) {}
  double uniform() override { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }
  std::size_t choice(std::size_t n) override {
    // Both bounds are inclusive, hence n - 1; n must not be 0.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen_);
  }

 private:
  std::mt19937_64 gen_;
};

}  // namespace

std::unique_ptr<RandomSource> make_random_source() { return std::make_unique<MtRandom>(); }

}  // namespace orv

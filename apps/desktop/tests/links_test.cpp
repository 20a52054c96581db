#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "links/link_service.hpp"
#include "links/route.hpp"

namespace {

TEST(RouteFromURL, Table) {
  struct Case {
    std::string url;
    std::optional<std::string> route;
  };
  const std::vector<Case> cases = {
      // the exact pages
      {"quillbank://invite?token=abc", "/invite?token=abc"},
      {"quillbank://invite#tok", "/invite#tok"},
      {"quillbank://reset-password?token=t", "/reset-password?token=t"},
      {"quillbank://verify_email?token=t", "/verify_email?token=t"},
      {"quillbank://settings/gitea/callback?code=1&state=2", "/settings/gitea/callback?code=1&state=2"},
      {"quillbank://settings/gitea", std::nullopt},
      {"quillbank://settings/gitea/callback/x", std::nullopt},
      {"quillbank://invitex", std::nullopt},
      // prefixes need a segment after them
      {"quillbank://projects/12/board", "/projects/12/board"},
      {"quillbank://projects/x", "/projects/x"},
      {"quillbank://incidents/4", "/incidents/4"},
      {"quillbank://proposals/9?tab=items", "/proposals/9?tab=items"},
      {"quillbank://projects", std::nullopt},
      {"quillbank://projects/", std::nullopt},
      {"quillbank://projectsx/1", std::nullopt},
      {"quillbank://settings/profile", std::nullopt},
      // scheme in any case, nothing else
      {"QUILLBANK://invite", "/invite"},
      {"QuillBank://projects/1", "/projects/1"},
      {"quillbank:/invite", std::nullopt},
      {"quillbank:invite", std::nullopt},
      {"https://invite", std::nullopt},
      {" quillbank://invite", std::nullopt},
      {"quillbank://", std::nullopt},
      {"quillbank:/", std::nullopt},
      {"", std::nullopt},
      // slashes around the path are dropped; the tail stays byte for byte
      {"quillbank:///invite/", "/invite"},
      {"quillbank:////projects/1///?a=b", "/projects/1?a=b"},
      {"quillbank://invite?token=a#b?c//d", "/invite?token=a#b?c//d"},
      {"quillbank://invite#x?y", "/invite#x?y"},
      {"quillbank://invite?a b\\c/../", "/invite?a b\\c/../"},
      {"quillbank://?invite", std::nullopt},
      {"quillbank://#/invite", std::nullopt},
      {"quillbank://///", std::nullopt},
      // bad segments and characters
      {"quillbank://projects/../admin", std::nullopt},
      {"quillbank://projects/./1", std::nullopt},
      {"quillbank://projects//1", std::nullopt},
      {"quillbank://projects/..", std::nullopt},
      {"quillbank://projects/1 2", std::nullopt},
      {"quillbank://projects/1\t2", std::nullopt},
      {"quillbank://projects/1\r", std::nullopt},
      {"quillbank://projects/1\n", std::nullopt},
      {"quillbank://projects\\1", std::nullopt},
      {"quillbank://projects/a\\b", std::nullopt},
      {"quillbank:// invite", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qb::routeFromURL(c.url), c.route) << c.url;
  }
}

TEST(LinkService, LastLinkWinsAndIsTakenOnce) {
  qb::LinkService links;
  EXPECT_EQ(links.TakePending(), "");
  links.set("/invite?token=1");
  links.set("/projects/2");
  EXPECT_EQ(links.TakePending(), "/projects/2");
  EXPECT_EQ(links.TakePending(), "");

  qb::ServiceRegistry registry;
  qb::registerLinkService(registry, links);
  links.set("/incidents/3");
  EXPECT_EQ(*registry.call("LinkService", "TakePending", nlohmann::json::array()), "/incidents/3");
  EXPECT_EQ(*registry.call("LinkService", "TakePending", nlohmann::json::array()), "");
}

}  // namespace

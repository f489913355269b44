import { render } from "@testing-library/react";
import { Markdown, safeLinkTarget } from "./markdown";

describe("AI answers as Markdown", () => {
  it("drops raw HTML and remote images, keeps formatting and tables", () => {
    const { container } = render(
      <Markdown
        text={[
          "**bold** <script>alert(1)</script><img src=x onerror=alert(1)>",
          "",
          "![tracker](https://example.com/pixel.png)",
          "",
          "| a | b |",
          "|---|---|",
          "| 1 | 2 |",
        ].join("\n")}
      />,
    );
    expect(container.querySelector("strong")?.textContent).toBe("bold");
    expect(container.querySelector("script, img, iframe")).toBeNull();
    expect(container.textContent).toContain("[tracker]");
    expect(container.querySelectorAll("td")).toHaveLength(2);
  });

  it("links only web addresses", () => {
    const { container } = render(
      <Markdown text={"[site](https://example.com/a) [local](file:///etc/passwd) [js](javascript:alert(1))"} />,
    );
    const links = [...container.querySelectorAll("a")].map((a) => a.getAttribute("href"));
    expect(links).toEqual(["https://example.com/a"]);
    expect(container.textContent).toContain("local");
    expect(safeLinkTarget("HTTP://Example.com")).toBe("http://example.com/");
    expect(safeLinkTarget("mailto:a@b.c")).toBeNull();
  });
});

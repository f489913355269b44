import { act, render } from "@testing-library/react";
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

describe("code in AI answers", () => {
  // The highlighter is compiled for the tests up front, as a static import was.
  beforeAll(() => import("./code-highlight"), 60_000);

  const answer = ["Run `npm ci` first.", "", "```ts", "const a: number = 1;", "```", "", "```", "plain text", "```", "", "```klingon", "qapla", "```", "", "~~gone~~"].join("\n");

  it("highlights fenced code with a known language and keeps the rest as plain blocks", async () => {
    const { container } = render(<Markdown text={answer} />);
    const blocks = container.querySelectorAll('[data-slot="code-block"]');
    expect(blocks).toHaveLength(3);
    // The known language is split into coloured tokens once the highlighter has arrived; its
    // final line break is gone.
    await act(() => import("./code-highlight"));
    expect(blocks[0]!.querySelectorAll("code span.token").length).toBeGreaterThan(2);
    expect(blocks[0]!.querySelector("code")!.textContent).toBe("const a: number = 1;");
    expect(blocks[1]!.querySelector("code span.token")).toBeNull();
    expect(blocks[2]!.textContent).toContain("qapla");
    expect(container.querySelector("p code")?.textContent).toBe("npm ci");
    expect(container.querySelector("del")?.textContent).toBe("gone");
  });

  it("the plain flavour has no extensions and no highlighting", () => {
    const { container } = render(<Markdown flavor="plain" text={`${answer}\n\n| a |\n|---|\n| 1 |`} />);
    expect(container.querySelector('[data-slot="code-block"], del, table')).toBeNull();
    expect(container.querySelectorAll("pre")).toHaveLength(3);
  });

  it("copies a block's code and confirms for two seconds", async () => {
    vi.useFakeTimers();
    try {
      const writeText = vi.fn().mockResolvedValue(undefined);
      Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
      const { getAllByRole, findByText, queryByText } = render(<Markdown text={"```py\nprint(1)\n```"} />);
      getAllByRole("button", { name: "Copy code" })[0]!.click();
      expect(writeText).toHaveBeenCalledWith("print(1)");
      await vi.waitFor(() => findByText("Copied"));
      await act(() => vi.advanceTimersByTimeAsync(2000));
      expect(queryByText("Copied")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
